#include "forms/PendingNews.h"

#include "forms/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

namespace wrenfold::forms {

namespace {
// While a popup menu is open a message box would close it: the news waits a little longer.
constexpr std::chrono::milliseconds MenuWait{500};
} // namespace

PendingNews::PendingNews(QObject* parent) : QObject(parent) {
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, &PendingNews::showWhenPaused);
    qApp->installEventFilter(this);
}

PendingNews::~PendingNews() = default;

bool PendingNews::eventFilter(QObject* watched, QEvent* event) {
    // A key counts once, where it is first delivered (a key goes on to the parents of the
    // widget that ignores it, and through the window first).
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::InputMethod) && watched->isWidgetType()) {
        sinceKey_.start();
    }
    return QObject::eventFilter(watched, event);
}

std::chrono::milliseconds PendingNews::pauseLeft() const {
    if (!sinceKey_.isValid()) {
        return std::chrono::milliseconds{0};
    }
    const std::chrono::milliseconds since{sinceKey_.elapsed()};
    return std::max(TypingPause - since, std::chrono::milliseconds{0});
}

void PendingNews::tell(const QString& prompt, int buttons, const QString& title) {
    queue_.push_back({prompt, buttons, title});
    if (!showing_ && !wake_.isActive()) {
        wake_.start(pauseLeft());
    }
}

void PendingNews::showWhenPaused() {
    if (showing_ || queue_.empty()) {
        return;
    }
    if (const std::chrono::milliseconds left = pauseLeft(); left.count() > 0) {
        wake_.start(left);
        return;
    }
    if (QApplication::activePopupWidget() != nullptr) {
        wake_.start(MenuWait);
        return;
    }
    showQueued();
}

void PendingNews::showQueued() {
    const QPointer<PendingNews> self(this);
    showing_ = true;
    // A box lets events run while it waits: a message told meanwhile is shown after it.
    while (!self.isNull() && !queue_.empty()) {
        const Message message = queue_.front();
        queue_.pop_front();
        msgBox(message.prompt, message.buttons, message.title);
    }
    if (!self.isNull()) {
        showing_ = false;
    }
}

void PendingNews::tellNow() {
    if (!showing_) {
        wake_.stop();
        showQueued();
    }
}

int PendingNews::ask(const QString& prompt, int buttons, const QString& title) {
    const QPointer<PendingNews> self(this);
    QEventLoop loop;
    QTimer check;
    check.setSingleShot(true);
    connect(&check, &QTimer::timeout, &loop, [&] {
        const std::chrono::milliseconds left =
            self.isNull() ? std::chrono::milliseconds{0} : pauseLeft();
        if (left.count() > 0) {
            check.start(left);
        } else {
            loop.quit();
        }
    });
    if (const std::chrono::milliseconds left = pauseLeft(); left.count() > 0) {
        check.start(left);
        loop.exec();
    }
    return msgBox(prompt, buttons, title);
}

} // namespace wrenfold::forms
