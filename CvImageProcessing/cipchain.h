// Sums over a chain of the library's own members (the segments of a spanning line, the lines of
// a grid), first to last, so that every level adds its members' partial sums in the same order.
// Internal to the library.
#pragma once

class CIProcessing;

// The coordinate sums of the members that have points; false when none has.
template <class Node>
bool sumChainCoordinates(Node* first, CIProcessing* p, float& sx, float& sy, float& sz, float& n) {
    sx = sy = sz = n = 0.0f;
    for (Node* m = first; m != nullptr; m = m->next) {
        float a = 0.0f, b = 0.0f, c = 0.0f, k = 0.0f;
        if (m->sumCoordinates(p, a, b, c, k)) {
            sx += a;
            sy += b;
            sz += c;
            n += k;
        }
    }
    return n != 0.0f;
}

// The data sum and point count of the members that have points; false when none has.
template <class Node>
bool sumChainData(Node* first, CIProcessing* p, double& s, float& n) {
    s = 0.0;
    n = 0.0f;
    for (Node* m = first; m != nullptr; m = m->next) {
        double a = 0.0;
        float k = 0.0f;
        if (m->sumData(p, a, k)) {
            s += a;
            n += k;
        }
    }
    return n != 0.0f;
}

// The mean of what sumData adds up; 0 and false without points.
template <class Summed>
bool averageOfSum(Summed& summed, CIProcessing* p, float& avg) {
    double s = 0.0;
    float n = 0.0f;
    if (!summed.sumData(p, s, n)) {
        avg = 0.0f;
        return false;
    }
    avg = static_cast<float>(s / n);
    return true;
}
