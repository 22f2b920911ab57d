#include "Quill/splash.h"

#include <QPainter>

CSplashWnd::CSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {}

bool CSplashWnd::Create(QWidget* parent) {
    // A window of its own that belongs to the frame, so it shows while the frame is hidden.
    setParent(parent, Qt::SplashScreen | Qt::FramelessWindowHint);
    resize(400, 240);
    setAttribute(Qt::WA_ShowWithoutActivating);
    created_ = true;
    return true;
}

bool CSplashWnd::SetTimer(int /*id*/, int periodMs) {
    timerId_ = startTimer(periodMs);
    return timerId_ != 0;
}

void CSplashWnd::DestroyWindow() {
    if (!created_) return;
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
    hide();
    created_ = false;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 96));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Corvane"));
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 0, 0, -20), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Quill Version 1.0"));
}
