// The COM ports as automation plug-ins see them: plain C functions exported by name from the
// program, taking 1-based COM numbers. They work on the one port manager, so plug-ins and
// devices share the ports; a plug-in may close only the ports it opened here.
#pragma once

#define COM_EXPORT extern "C" __attribute__((visibility("default")))

// Closes every port still open that was opened through ComOpen.
COM_EXPORT void ComInit();
// Closes a port that was opened through ComOpen; any other open port is refused (logged).
COM_EXPORT void ComClose(int port);
// Results that act: true on failure. Line states: true when on.
COM_EXPORT bool ComOpen(int port, int baud, char parity, int wordSize, int stopBits);
COM_EXPORT bool ComGet(int port, char* buffer, int& count);
COM_EXPORT bool ComPut(int port, char* buffer, int& count);
COM_EXPORT bool ComSetDTR(int port, bool on);
COM_EXPORT bool ComSetRTS(int port, bool on);
COM_EXPORT bool ComCTS(int port);
COM_EXPORT bool ComDSR(int port);
COM_EXPORT bool ComDTR(int port);
COM_EXPORT bool ComRTS(int port);
COM_EXPORT void ComSetRxTimeout(int port, float seconds);
COM_EXPORT void ComSetTxTimeout(int port, float seconds);
COM_EXPORT void ComFlush(int port);
// Texts valid until the next call of the same function; null when the port is not open.
COM_EXPORT char* ComRxError(int port);
COM_EXPORT char* ComTxError(int port);
