// The start-up picture shown while the core starts; it goes at the first idle moment after it
// has been up for 2.5 s.
#pragma once
#include <QWidget>

class CSplashWnd : public QWidget {
public:
    CSplashWnd();
    // Makes the window, owned by `parent`'s window but shown on its own; false on failure.
    bool Create(QWidget* parent);
    // A 500 ms timer that nothing handles (its events pass like any other); false on failure.
    bool SetTimer(int id, int periodMs);
    bool Exists() const { return created_; }
    void DestroyWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool created_ = false;
    int timerId_ = 0;
};
