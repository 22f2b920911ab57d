// The off-line context's data files as the screens ask for them: the current file and whether
// it is open. The off-line file handling is not built yet, so there is never a current file.
#pragma once

class filehand;

// Something that holds the file of the data shown (the off-line views).
class FileContext {
public:
    virtual ~FileContext() = default;
    virtual bool IsOpen() const { return false; }
    // The open file's handle; null while none is open.
    virtual filehand* Handle() const { return nullptr; }
};

class FileSet {
public:
    // The off-line context's current data file; null while there is none.
    static FileContext* Current();
};
