#include "PC/accessories/accessories.h"

#include "System/debug.h"
#include "System/servicetrace.h"

XmasTree* xmasTree = nullptr;

namespace {

IllumMgr* illumMgr = nullptr;

}  // namespace

IllumMgr::IllumMgr(bool secondIlluminator) : second_(secondIlluminator) {}

IllumMgr::~IllumMgr() {
    if (illumMgr == this) illumMgr = nullptr;
}

void IllumMgr::SetIllumType(int type) {
    TraceServiceCall("IllumMgr::SetIllumType");
    type_ = type == 1 && second_ ? 1 : 0;
}

void IllumMgr::SetIllum(int level) {
    TraceServiceCall("IllumMgr::SetIllum");
    (type_ == 1 ? level1_ : level0_) = level;
}

void IllumMgr::Close() {
    TraceServiceCall("IllumMgr::Close");
    closed_ = true;
}

IllumMgr* GetIllumMgr() { return illumMgr; }

void SetIllumMgr(IllumMgr* manager) {
    if (illumMgr == manager) return;
    IllumMgr* old = illumMgr;
    illumMgr = manager;
    delete old;
}

void ConfigureIllumination() {
    TraceServiceCall("ConfigureIllumination");
    ServiceNoteOnce("ConfigureIllumination",
                    "ConfigureIllumination: no illumination board yet; no illumination "
                    "manager is made\n");
}

XmasTree::XmasTree() = default;

XmasTree::~XmasTree() {
    TraceServiceCall("XmasTree::~XmasTree");
    if (xmasTree == this) xmasTree = nullptr;
}

int XmasTree::BulbTest() {
    TraceServiceCall("XmasTree::BulbTest");
    ServiceNoteOnce("XmasTree::BulbTest",
                    "XmasTree::BulbTest: no signal-tower driver yet; no lamp is lit\n");
    return 0;
}

void UserSetMSMProbe(bool on) {
    TraceServiceCall("UserSetMSMProbe");
    ServiceNoteOnce("UserSetMSMProbe",
                    "UserSetMSMProbe: no illumination board yet; the MSM probe bit is not "
                    "switched\n");
    Debug("UserSetMSMProbe(%s) not applied\n", on ? "on" : "off");
}
