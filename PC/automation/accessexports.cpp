#include "PC/automation/accessexports.h"

#include "PC/graphics/access/access.h"
#include "System/servicetrace.h"

bool AdminPasswordQuery(int which) {
    TraceServiceCall("AdminPasswordQuery");
    return opaccess::AdminPasswordQuery(which);
}

bool AdminPasswordControl() {
    TraceServiceCall("AdminPasswordControl");
    return opaccess::AdminPasswordControl();
}

bool ServicePasswordQuery() {
    TraceServiceCall("ServicePasswordQuery");
    return opaccess::ServicePasswordQuery();
}
