#include "Quill/mainframe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <cstdio>

CMainFrame::CMainFrame() { setAttribute(Qt::WA_QuitOnClose, false); }

bool CMainFrame::LoadFrame() {
    setWindowTitle(QStringLiteral("Quill"));
    resize(1024, 768);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    std::fputs("CMainFrame::OnClose called\n", stderr);
    event->accept();
    if (closed_) return;
    closed_ = true;
    // The frame is the application's main window: its close ends the message loop.
    QCoreApplication::quit();
}
