// The boxes through which the loader asks and tells the operator. The program uses the toolkit's
// message and question boxes; tests answer through an implementation of their own.
#pragma once

class LoaderBoxes {
public:
    virtual ~LoaderBoxes() = default;
    // A question with two choices under a title, with two lines of text; true when the operator
    // picks the first choice. The second is the default, and closing the box without a choice
    // counts as the second too.
    virtual bool Ask(const char* title, const char* line1, const char* line2, const char* first,
                     const char* second) = 0;
    // A message under a title; returns at once.
    virtual void Say(const char* title, const char* text) = 0;
    // The error box (title "Error"); returns at once.
    virtual void Error(const char* text) = 0;
};

// The toolkit's boxes.
LoaderBoxes& ToolkitLoaderBoxes();
