// The main frame: created hidden at start-up, shown by the core when its own start-up is done.
// Closing it (the core's exit request, a termination signal, "exit" on standard input) ends the
// message loop; the application object then runs the shutdown hand-shake with the core.
#pragma once
#include <QMainWindow>

class CMainFrame : public QMainWindow {
public:
    CMainFrame();
    // Builds the frame's menus and title; false on failure.
    bool LoadFrame();
    bool IsClosed() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};
