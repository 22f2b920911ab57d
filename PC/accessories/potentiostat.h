// The electrochemistry objects the real-time start-up makes and talks to when a potentiostat is
// configured: the real-time EC object that the real-time context polls, the potentiostat
// program, and the potentiostat controller the device managers make.
//
// No potentiostat driver and no EC program runner exist yet. The objects keep what they were
// told; what would reach the instrument is said once in the debug log, and nothing answers that
// it reached it (the program never runs, the controller reports nothing applied).
#pragma once
#include <string>

#include "System/heap.h"

class parmlist;

// The real-time EC object: made by the start-up once, kept for the program's life; its
// producer moves the controller's EC samples into the sample rings.
class RealtimeEC : public HeapAllocated {
public:
    RealtimeEC() = default;
    virtual ~RealtimeEC() = default;
    // Copies the new samples; none without the sample buffer (noted once). Answers how many.
    virtual int Produce();
};
// The real-time EC object; null until the first start-up with a potentiostat.
RealtimeEC* TheRealtimeEC();
// Makes it when it does not exist yet.
void CreateRealtimeEC();
// Deletes it (tests, equipment reload).
void DeleteRealtimeEC();

// Where the potentiostat programs live: the heap "ecprog" (made once, kept) and two tables of
// 100 16-byte entries in the context heap (made at every real-time start, gone with the context).
struct EcProgramStore {
    heap* programs = nullptr;
    void* tables[2] = {};
};
const EcProgramStore& TheEcProgramStore();
void MakeEcProgramStore(heap* contextHeap);

// The potentiostat program of the configured potentiostat type, over its potentiostat list.
class EcProgram : public HeapAllocated {
public:
    explicit EcProgram(parmlist* potentiostatList) : list_(potentiostatList) {}
    virtual ~EcProgram() = default;
    parmlist* List() const { return list_; }
    // A program is running; never without the program runner.
    virtual bool Running() const;
    // The text of the list's "Ramping" selection ("Off" when the list has none).
    std::string RampingText() const;

private:
    parmlist* list_;
};

// The potentiostat controller (AFM or STM form), made by the device managers; it passes the
// cell switch and the feedback kind to the potentiostat. Answers whether it was applied.
class PotentiostatController : public HeapAllocated {
public:
    virtual ~PotentiostatController() = default;
    virtual bool SetCell(int on);
    virtual bool SetFeedback(int galvanostat);
    // What it was told last (-1: nothing).
    int Cell() const { return cell_; }
    int Feedback() const { return feedback_; }
    // Whether the list's feedback kind was the galvanostat when the managers were made.
    void SetGalvanostatMode(bool on) { galvanostat_ = on; }
    bool GalvanostatMode() const { return galvanostat_; }

private:
    int cell_ = -1;
    int feedback_ = -1;
    bool galvanostat_ = false;
};
// The controller (not owned); null without a potentiostat.
extern PotentiostatController* Cpotentiostat;
