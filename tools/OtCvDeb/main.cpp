// OtCvDeb: the debug-message server that the main program starts beside itself.
#include "tools/OtCvDeb/server.h"

int main(int argc, char** argv) { return DebServerMain(argc, argv); }
