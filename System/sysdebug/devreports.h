// The developer menu's reports ("&Process", "&Heap", "&File Dump"), file tools ("Copy File",
// "&Edit File") and the worker-thread test ("Process Test": threads that spin or rewrite the
// first 8192 bytes of a capture-drive file until "&Kill All").
#pragma once

void ShowProcessReport();
void ShowHeapReport();
void ShowFileReport();
void CopyFileEntry();
void EditFileEntry();
void ShowProcessTest();

int StartDummyThread();
int StartWriterThread();
int StopTestThreads();
// Test threads running now (dummy and writer).
int TestThreadsRunning();
