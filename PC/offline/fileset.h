// The off-line context's data files as the screens ask for them: the current file, whether it
// is open, and which of its images is shown. The current file is the file manager's unless
// another was made current (tests set a file held in memory).
#pragma once

class filehand;

// Something that holds the file of the data shown (the off-line views).
class FileContext {
public:
    virtual ~FileContext() = default;
    virtual bool IsOpen() const { return false; }
    // The open file's handle; null while none is open.
    virtual filehand* Handle() const { return nullptr; }
    // The image shown: an index into the handle's image blocks and the header's data lists.
    virtual int CurrentImage() const { return 0; }
};

class FileSet {
public:
    // The off-line context's current data file (the one set, else the file manager's open
    // file); null while there is none.
    static FileContext* Current();
    // Makes the file current (null: none); the file stays the caller's.
    static void SetCurrent(FileContext* file);
};
