// The offline analysis framework as the core main uses it: the offline parameter list, the
// auto-program engine and the offline data context.
#pragma once
#include "PC/params/parmlist.h"
#include "PC/realtime/datacontext.h"
#include "System/heap.h"

// The offline parameter list (list kind 64), kept in "offline.par" in the main parameter
// directory. Its parameters are not defined yet: it builds an empty list, so the file holds
// only the list's kind line.
class OfflineParms : public parmlist {
public:
    static constexpr std::int32_t kKind = 64;
    static constexpr const char* kFileName = "offline.par";
    OfflineParms();
    ~OfflineParms() override;
    void InitParms() override;
};
extern OfflineParms* offlineParms;

// Loads "offline.par"; when it does not exist yet it is first written with the list's defaults.
// 1 on failure, like parmlist::Load.
int LoadOfflineParms(OfflineParms& list);

// The auto-program engine: made and started by the core main. It runs no program yet.
class Automan : public HeapAllocated {
public:
    Automan();
    virtual ~Automan();
    void Start();
    bool Started() const { return started_; }

private:
    bool started_ = false;
};
extern Automan* automan;

// The offline data context: deleting it saves "offline.par" (when the list exists).
class OfflineContext : public DataContext {
public:
    explicit OfflineContext(std::int32_t id = NOOL);
    ~OfflineContext() override;

    // The off-line command now running (the colour bar editor is 55); 0 before the first.
    void setCurrentCommand(int index) { currentCommand_ = index; }
    int currentCommand() const { return currentCommand_; }

private:
    int currentCommand_ = 0;
};
