#include "CvImageProcessing/cipmath.h"

#include <rfftw.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Unit-offset scratch vectors and matrices for the linear-algebra helpers below.
struct UVec {
    explicit UVec(int n) : v(static_cast<size_t>(n) + 1, 0.0) {}
    double& operator[](int i) { return v[static_cast<size_t>(i)]; }
    double* data() { return v.data(); }
    std::vector<double> v;
};

struct UMat {
    UMat(int rows, int cols)
        : cells(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), 0.0),
          rowPtr(static_cast<size_t>(rows) + 1) {
        for (int i = 0; i <= rows; ++i)
            rowPtr[static_cast<size_t>(i)] = cells.data() + static_cast<size_t>(i) * (cols + 1);
    }
    double** get() { return rowPtr.data(); }
    std::vector<double> cells;
    std::vector<double*> rowPtr;
};

inline double signOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Process-wide generator state shared by every CIPMath object.
long ran1Last = 0;
long ran1Table[32];
bool gasdevHaveSpare = false;
double gasdevSpare = 0.0;

// The sorts below order by key(element) with before(a, b) meaning "a goes first". The insertion
// sort keeps equal keys in input order; the shell sort's gaps (1, 4, 13, ...) decide theirs.
template <class T, class Key, class Before>
void insertionSort(int n, T* arr, Key key, Before before) {
    for (int j = 1; j < n; ++j) {
        T a;
        a = arr[j];
        int i = j - 1;
        while (i >= 0 && before(key(a), key(arr[i]))) {
            arr[i + 1] = arr[i];
            --i;
        }
        arr[i + 1] = a;
    }
}

template <class T, class Key, class Before>
void shellSort(unsigned long n, T* arr, Key key, Before before) {
    if (n < 2) return;
    unsigned long inc = 1;
    do {
        inc = inc * 3 + 1;
    } while (inc <= n);
    do {
        inc /= 3;
        for (unsigned long i = inc; i < n; ++i) {
            T v;
            v = arr[i];
            unsigned long j = i;
            while (j >= inc && before(key(v), key(arr[j - inc]))) {
                arr[j] = arr[j - inc];
                j -= inc;
            }
            arr[j] = v;
        }
    } while (inc > 1);
}

// Peak records: insertion sort below twenty records, shell sort from twenty on.
template <class Key, class Before>
void sortPeakRecords(CIPPeakInfo* arr, int n, Key key, Before before) {
    if (n >= 20)
        shellSort(static_cast<unsigned long>(n), arr, key, before);
    else
        insertionSort(n, arr, key, before);
}

const auto itself = [](float v) { return v; };
const auto byHeight = [](const CIPPeakInfo& p) { return p.height; };
const auto byLoc = [](const CIPPeakInfo& p) { return p.loc; };
const auto byWidth = [](const CIPPeakInfo& p) { return p.width; };
const auto bySum = [](const CIPPeakInfo& p) { return p.sum; };
const auto ascending = [](auto a, auto b) { return a < b; };
const auto descending = [](auto a, auto b) { return a > b; };

}  // namespace

CIPMath& cipMath() {
    static CIPMath shared;
    return shared;
}

// ============================ allocators ============================

int* CIPMath::ivector(long nl, long nh) {
    if (nl < 0 || nh < nl) return nullptr;
    return new int[static_cast<size_t>(nh) + 1]();
}

double* CIPMath::dvector(long nl, long nh) {
    if (nl < 0 || nh < nl) return nullptr;
    return new double[static_cast<size_t>(nh) + 1]();
}

double** CIPMath::dmatrix(long nrl, long nrh, long ncl, long nch) {
    if (nrl < 0 || ncl < 0 || nrh < nrl || nch < ncl) return nullptr;
    const size_t rows = static_cast<size_t>(nrh - nrl + 1);
    const size_t stride = static_cast<size_t>(nch) + 1;
    double** m = new double*[static_cast<size_t>(nrh) + 1]();
    double* block = new double[rows * stride]();
    for (long i = nrl; i <= nrh; ++i) m[i] = block + static_cast<size_t>(i - nrl) * stride;
    return m;
}

void CIPMath::free_ivector(int* v, long, long) { delete[] v; }

void CIPMath::free_dvector(double* v, long, long) { delete[] v; }

void CIPMath::free_dmatrix(double** m, long nrl, long, long, long) {
    if (!m) return;
    delete[] m[nrl];
    delete[] m;
}

// ============================ linear algebra ============================

bool CIPMath::luDecomposition(double** a, int n, int* indx, double* d) {
    // The pivot stand-in is the single-precision 1e-20, as the stored results expect.
    const double tiny = static_cast<double>(1.0e-20f);
    UVec vv(n);
    *d = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
        if (big == 0.0) return false;
        vv[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double dum = vv[i] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
            *d = -*d;
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = tiny;
        if (j != n) {
            const double dum = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= dum;
        }
    }
    return true;
}

bool CIPMath::luBackSubstitution(double** a, int n, int* indx, double* b) {
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (ii) {
            for (int j = ii; j <= i - 1; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            ii = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
    return true;
}

void CIPMath::mprove(double** a, double** alud, int n, int* indx, double* b, double* x) {
    UVec r(n);
    for (int i = 1; i <= n; ++i) {
        double sdp = -b[i];
        for (int j = 1; j <= n; ++j) sdp += a[i][j] * x[j];
        r[i] = sdp;
    }
    luBackSubstitution(alud, n, indx, r.data());
    for (int i = 1; i <= n; ++i) x[i] -= r[i];
}

bool CIPMath::luDecomp(double* A, double* b, int n) {
    if (n < 1) return false;
    UMat lu(n, n), orig(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) lu.get()[i][j] = orig.get()[i][j] = A[(i - 1) * n + (j - 1)];
    std::vector<int> indx(static_cast<size_t>(n) + 1, 0);
    double d = 1.0;
    if (!luDecomposition(lu.get(), n, indx.data(), &d)) return false;
    UVec rhs(n), x(n);
    for (int i = 1; i <= n; ++i) rhs[i] = x[i] = b[i - 1];
    luBackSubstitution(lu.get(), n, indx.data(), x.data());
    mprove(orig.get(), lu.get(), n, indx.data(), rhs.data(), x.data());
    for (int i = 1; i <= n; ++i) b[i - 1] = x[i];
    return true;
}

double CIPMath::dpythag(double a, double b) {
    const double absa = std::fabs(a), absb = std::fabs(b);
    if (absa > absb) {
        const double r = absb / absa;
        return absa * std::sqrt(1.0 + r * r);
    }
    if (absb == 0.0) return 0.0;
    const double r = absa / absb;
    return absb * std::sqrt(1.0 + r * r);
}

bool CIPMath::dsvdcmp(double** a, int m, int n, double* w, double** v) {
    int l = 0, nm = 0;
    double anorm = 0.0, c, f, g = 0.0, h, s, scale = 0.0, x, y, z;
    UVec rv1(n);
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m) {
            for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = i; k <= m; ++k) s += a[k][i] * a[k][j];
                    f = s / h;
                    for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
                }
                for (int k = i; k <= m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k) a[j][k] += s * rv1[k];
                }
                for (int k = l; k <= n; ++k) a[i][k] *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0) {
                for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Left-hand transformations.
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                s = 0.0;
                for (int k = l; k <= m; ++k) s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
            }
            for (int j = i; j <= m; ++j) a[j][i] *= g;
        } else {
            for (int j = i; j <= m; ++j) a[j][i] = 0.0;
        }
        ++a[i][i];
    }
    // Diagonalisation of the bidiagonal form.
    for (int k = n; k >= 1; --k) {
        for (int its = 1; its <= 30; ++its) {
            bool flag = true;
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (flag) {
                c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    h = dpythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= m; ++j) {
                        y = a[j][nm];
                        z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            z = w[k];
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (its == 30) return false;
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = dpythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;
            c = s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = dpythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 1; jj <= n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = dpythag(f, h);
                w[j] = z;
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 1; jj <= m; ++jj) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    return true;
}

void CIPMath::dsvbksb(double** u, double* w, double** v, int m, int n, double* b, double* x) {
    UVec tmp(n);
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        if (w[j] != 0.0) {
            for (int i = 1; i <= m; ++i) s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        for (int jj = 1; jj <= n; ++jj) s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
}

namespace {

// Shared tail of both singleValDecomp forms: decompose, drop tiny singular values, solve.
bool svdSolve(CIPMath& m, const double* A, const double* b, double* x, int rows, int cols) {
    UMat a(rows, cols), v(cols, cols);
    UVec w(cols), rhs(rows), sol(cols);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) a.get()[i][j] = A[(i - 1) * cols + (j - 1)];
    if (!m.dsvdcmp(a.get(), rows, cols, w.data(), v.get())) return false;
    double wmax = 0.0;
    for (int j = 1; j <= cols; ++j) wmax = std::max(wmax, w[j]);
    const double thresh = 1.0e-12 * wmax;
    for (int j = 1; j <= cols; ++j)
        if (!(w[j] >= thresh)) w[j] = 0.0;
    for (int i = 1; i <= rows; ++i) rhs[i] = b[i - 1];
    m.dsvbksb(a.get(), w.data(), v.get(), rows, cols, rhs.data(), sol.data());
    for (int j = 1; j <= cols; ++j) x[j - 1] = sol[j];
    return true;
}

}  // namespace

bool CIPMath::singleValDecomp(double* A, double* b, int n) {
    if (n < 1) return false;
    std::vector<double> x(static_cast<size_t>(n));
    if (!svdSolve(*this, A, b, x.data(), n, n)) return false;
    std::copy(x.begin(), x.end(), b);
    return true;
}

bool CIPMath::singleValDecomp(double* A, double* b, double* x, int m, int n) {
    if (m < n || n < 1) return false;
    std::vector<double> sol(static_cast<size_t>(n));
    if (!svdSolve(*this, A, b, sol.data(), m, n)) return false;
    std::copy(sol.begin(), sol.end(), x);
    return true;
}

bool CIPMath::gaussj(double** a, int n, double** b, int m) {
    std::vector<int> indxc(static_cast<size_t>(n) + 1), indxr(static_cast<size_t>(n) + 1),
        ipiv(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        if (icol == 0) return false;  // only NaNs left to pivot on
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0) return false;
        const double pivinv = 1.0 / a[icol][icol];
        a[icol][icol] = 1.0;
        for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
            for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
        }
    }
    for (int l = n; l >= 1; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return true;
}

bool CIPMath::gaussJordanElimination(double* a, double* b, short n) {
    if (n < 1) return false;
    const size_t nn = static_cast<size_t>(n);
    std::vector<short> indxc(nn), indxr(nn), ipiv(nn, 0);
    auto A = [&](int r, int c) -> double& { return a[r * n + c]; };
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        short irow = -1, icol = -1;
        for (short j = 0; j < n; ++j) {
            if (ipiv[j] == 1) continue;
            for (short k = 0; k < n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(A(j, k)) >= big) {
                        big = std::fabs(A(j, k));
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        if (icol < 0) return false;
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(A(irow, l), A(icol, l));
            std::swap(b[irow], b[icol]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (std::fabs(A(icol, icol)) <= 1e-19) return false;
        const double pivinv = 1.0 / A(icol, icol);
        A(icol, icol) = 1.0;
        for (int l = 0; l < n; ++l) A(icol, l) *= pivinv;
        b[icol] *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const double dum = A(ll, icol);
            A(ll, icol) = 0.0;
            for (int l = 0; l < n; ++l) A(ll, l) -= A(icol, l) * dum;
            b[ll] -= b[icol] * dum;
        }
    }
    for (int l = n - 1; l >= 0; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 0; k < n; ++k) std::swap(A(k, indxr[l]), A(k, indxc[l]));
    }
    return true;
}

void CIPMath::covsrt(double** covar, int ma, int* ia, int mfit) {
    for (int i = mfit + 1; i <= ma; ++i)
        for (int j = 1; j <= i; ++j) covar[i][j] = covar[j][i] = 0.0;
    int k = mfit;
    for (int j = ma; j >= 1; --j) {
        if (ia[j] == 0) continue;
        for (int i = 1; i <= ma; ++i) std::swap(covar[k][i], covar[j][i]);
        for (int i = 1; i <= ma; ++i) std::swap(covar[i][k], covar[i][j]);
        --k;
    }
}

// ============================ random numbers, gamma ============================

double CIPMath::ran1(long* idum) {
    constexpr long IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836, NDIV = 67108864;
    constexpr double RNMX = 1.0 - 1.2e-7;
    auto step = [&] {
        const long k = *idum / IQ;
        *idum = IA * (*idum - k * IQ) - IR * k;
        if (*idum < 0) *idum += IM;
    };
    if (*idum <= 0 || ran1Last == 0) {
        // A 64-bit seed is folded into the generator's 31-bit range so the table index stays valid.
        if (*idum == LONG_MIN || -(*idum) < 1)
            *idum = 1;
        else
            *idum = -(*idum);
        if (*idum >= IM) *idum %= IM;
        if (*idum == 0) *idum = 1;
        for (int j = 32 + 7; j >= 0; --j) {
            step();
            if (j < 32) ran1Table[j] = *idum;
        }
        ran1Last = ran1Table[0];
    }
    if (*idum >= IM) {
        *idum %= IM;
        if (*idum == 0) *idum = 1;
    }
    step();
    const long j = ran1Last / NDIV;
    ran1Last = ran1Table[j];
    ran1Table[j] = *idum;
    const double temp = static_cast<double>(ran1Last) / static_cast<double>(IM);
    return temp > RNMX ? RNMX : temp;
}

double CIPMath::gasdev(long* idum) {
    if (gasdevHaveSpare) {
        gasdevHaveSpare = false;
        return gasdevSpare;
    }
    double p, q, r;
    do {
        p = 2.0 * ran1(idum) - 1.0;
        q = 2.0 * ran1(idum) - 1.0;
        r = p * p + q * q;
    } while (r >= 1.0 || r == 0.0);
    const double f = std::sqrt(-2.0 * std::log(r) / r);
    gasdevSpare = p * f;
    gasdevHaveSpare = true;
    return q * f;
}

float CIPMath::gammln(float xx) {
    static const double cof[6] = {76.18009172947146,  -86.50532032941678,    24.01409824083091,
                                  -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
    const double x = xx;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    double y = x;
    for (double c : cof) ser += c / ++y;
    return static_cast<float>(-tmp + std::log(2.5066282746310005 * ser / x));
}

bool CIPMath::gser(float* gamser, float a, float x, float* gln) {
    *gln = gammln(a);
    if (x <= 0.0f) {
        *gamser = 0.0f;
        return false;
    }
    float ap = a;
    float del = 1.0f / a;
    float sum = del;
    for (int n = 1; n <= 100; ++n) {
        ap += 1.0f;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * 3.0e-7f) {
            *gamser = sum * std::exp(-x + a * std::log(x) - *gln);
            return true;
        }
    }
    return false;
}

bool CIPMath::gcf(float* gammcf, float a, float x, float* gln) {
    constexpr double FPMIN = 1.0e-30, EPS = 3.0e-7;
    *gln = gammln(a);
    double b = static_cast<double>(x) + 1.0 - a;
    double c = 1.0 / FPMIN;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= 100; ++i) {
        const double an = -i * (i - static_cast<double>(a));
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < FPMIN) d = FPMIN;
        c = b + an / c;
        if (std::fabs(c) < FPMIN) c = FPMIN;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < EPS) {
            *gammcf = static_cast<float>(
                std::exp(-static_cast<double>(x) + a * std::log(static_cast<double>(x)) - *gln) *
                h);
            return true;
        }
    }
    return false;
}

bool CIPMath::gammq(float a, float x, float& q) {
    if (x < 0.0f || a <= 0.0f) return false;
    float gln = 0.0f;
    if (x < a + 1.0f) {
        float gamser = 0.0f;
        if (!gser(&gamser, a, x, &gln)) return false;
        q = 1.0f - gamser;
    } else {
        float gammcf = 0.0f;
        if (!gcf(&gammcf, a, x, &gln)) return false;
        q = gammcf;
    }
    return true;
}

// ============================ sorts ============================

void CIPMath::piksort(int n, float* arr) { insertionSort(n, arr, itself, ascending); }

void CIPMath::invertpiksort(int n, float* arr) { insertionSort(n, arr, itself, descending); }

void CIPMath::shellsort(unsigned long n, float* arr) { shellSort(n, arr, itself, ascending); }

bool CIPMath::quicksort(unsigned long n, float* arr0) {
    constexpr long M = 7, NSTACK = 50;
    if (n < 2) return true;
    // Unit-offset view of the 0-based array.
    auto arr = [arr0](long i) -> float& { return arr0[i - 1]; };
    long istack[NSTACK + 1];
    long ir = static_cast<long>(n), l = 1;
    int jstack = 0;
    for (;;) {
        if (ir - l < M) {
            for (long j = l + 1; j <= ir; ++j) {
                const float a = arr(j);
                long i = j - 1;
                for (; i >= l; --i) {
                    if (arr(i) <= a) break;
                    arr(i + 1) = arr(i);
                }
                arr(i + 1) = a;
            }
            if (jstack == 0) break;
            ir = istack[jstack--];
            l = istack[jstack--];
        } else {
            const long k = (l + ir) >> 1;
            std::swap(arr(k), arr(l + 1));
            if (arr(l) > arr(ir)) std::swap(arr(l), arr(ir));
            if (arr(l + 1) > arr(ir)) std::swap(arr(l + 1), arr(ir));
            if (arr(l) > arr(l + 1)) std::swap(arr(l), arr(l + 1));
            long i = l + 1, j = ir;
            const float a = arr(l + 1);
            for (;;) {
                do ++i;
                while (arr(i) < a);
                do --j;
                while (arr(j) > a);
                if (j < i) break;
                std::swap(arr(i), arr(j));
            }
            arr(l + 1) = arr(j);
            arr(j) = a;
            jstack += 2;
            if (jstack > NSTACK) return false;
            if (ir - i + 1 >= j - l) {
                istack[jstack] = ir;
                istack[jstack - 1] = i;
                ir = j - 1;
            } else {
                istack[jstack] = j - 1;
                istack[jstack - 1] = l;
                l = i;
            }
        }
    }
    return true;
}

void CIPMath::sort(float* arr, int n) {
    if (n < 20)
        piksort(n, arr);
    else if (n < 50)
        shellsort(static_cast<unsigned long>(n), arr);
    else
        quicksort(static_cast<unsigned long>(n), arr);
}

void CIPMath::invertsort(float* arr, int n) {
    sort(arr, n);
    invertBuffer(arr, n);
}

void CIPMath::invertBuffer(float* arr, int n) {
    if (n > 1) std::reverse(arr, arr + n);
}

void CIPMath::invertsortSize(CIPPeakInfo* arr, int n) {
    sortPeakRecords(arr, n, byHeight, descending);
}
void CIPMath::sortLocation(CIPPeakInfo* arr, int n) { sortPeakRecords(arr, n, byLoc, ascending); }
void CIPMath::sortWidth(CIPPeakInfo* arr, int n) { sortPeakRecords(arr, n, byWidth, ascending); }
void CIPMath::sortSum(CIPPeakInfo* arr, int n) { sortPeakRecords(arr, n, bySum, ascending); }

// ============================ polynomials ============================

float CIPMath::evaluatePolynomial(float x, float* c, int n) {
    if (n < 1) return 0.0f;
    float p = c[n - 1];
    for (int k = n - 2; k >= 0; --k) p = p * x + c[k];
    return p;
}

float CIPMath::evaluatePolynomialDerivative(float x, float* c, int n) {
    if (n < 2) return 0.0f;
    float p = static_cast<float>(n - 1) * c[n - 1];
    for (int k = n - 2; k >= 1; --k) p = p * x + static_cast<float>(k) * c[k];
    return p;
}

// ============================ Fourier transforms ============================

void CIPMath::real1DFft(float* src, float* dst, int n) {
    if (n < 1) return;
    std::vector<fftw_real> in(src, src + n), out(static_cast<size_t>(n));
    rfftw_plan plan = rfftw_create_plan(n, FFTW_REAL_TO_COMPLEX, FFTW_ESTIMATE);
    if (!plan) return;
    rfftw_one(plan, in.data(), out.data());
    rfftw_destroy_plan(plan);
    for (int i = 0; i < n; ++i) dst[i] = static_cast<float>(out[static_cast<size_t>(i)]);
}

void CIPMath::real1DInverseFft(float* src, float* dst, int n) {
    if (n < 1) return;
    std::vector<fftw_real> in(src, src + n), out(static_cast<size_t>(n));
    rfftw_plan plan = rfftw_create_plan(n, FFTW_COMPLEX_TO_REAL, FFTW_ESTIMATE);
    if (!plan) return;
    rfftw_one(plan, in.data(), out.data());
    rfftw_destroy_plan(plan);
    for (int i = 0; i < n; ++i) dst[i] = static_cast<float>(out[static_cast<size_t>(i)]);
}

void CIPMath::real2DFft(float* src, void* dst, int rows, int cols) {
    if (rows < 1 || cols < 1 || !dst) return;
    const size_t total = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    const size_t half = static_cast<size_t>(rows) * static_cast<size_t>(cols / 2 + 1);
    std::vector<fftw_real> in(src, src + total);
    std::vector<fftw_complex> out(half);
    const int dims[2] = {rows, cols};
    rfftwnd_plan plan = rfftwnd_create_plan(2, dims, FFTW_REAL_TO_COMPLEX, FFTW_ESTIMATE);
    if (!plan) return;
    rfftwnd_one_real_to_complex(plan, in.data(), out.data());
    rfftwnd_destroy_plan(plan);
    // The caller's buffer may be typed as floats; copy bytes rather than alias.
    std::memcpy(dst, out.data(), half * sizeof(fftw_complex));
}

void CIPMath::real2DInverseFft(void* src, float* dst, int rows, int cols) {
    if (rows < 1 || cols < 1 || !src) return;
    const size_t total = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    const size_t half = static_cast<size_t>(rows) * static_cast<size_t>(cols / 2 + 1);
    // The complex-to-real transform overwrites its input: work on a copy so the spectrum stays.
    std::vector<fftw_complex> in(half);
    std::memcpy(in.data(), src, half * sizeof(fftw_complex));
    std::vector<fftw_real> out(total);
    const int dims[2] = {rows, cols};
    rfftwnd_plan plan = rfftwnd_create_plan(2, dims, FFTW_COMPLEX_TO_REAL, FFTW_ESTIMATE);
    if (!plan) return;
    rfftwnd_one_complex_to_real(plan, in.data(), out.data());
    rfftwnd_destroy_plan(plan);
    const double scale = static_cast<double>(total);
    for (size_t i = 0; i < total; ++i) dst[i] = static_cast<float>(out[i] / scale);
}
