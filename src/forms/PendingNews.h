#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>

namespace wrenfold::forms {

// Message boxes that the program opens by itself (what an autosave has to tell) never take the
// keys of someone typing: they wait until no key has been pressed for TypingPause, anywhere in
// the program, and are then shown one after another, each once.
//
// tell() queues a message box and returns at once; ask() waits, letting events run (the keys
// go where they were going), until the typing pauses, then shows its box and gives the answer.
// tellNow() shows what is queued at once (before the program ends).
class PendingNews : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds TypingPause{2500};

    explicit PendingNews(QObject* parent = nullptr);
    ~PendingNews() override;

    // The arguments of msgBox.
    void tell(const QString& prompt, int buttons, const QString& title);
    int ask(const QString& prompt, int buttons, const QString& title);
    void tellNow();
    bool pending() const { return !queue_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message {
        QString prompt;
        int buttons;
        QString title;
    };

    // How long the typing must still pause; 0 once it has paused long enough.
    std::chrono::milliseconds pauseLeft() const;
    void showWhenPaused();
    void showQueued();

    std::deque<Message> queue_;
    QElapsedTimer sinceKey_; // invalid until the first key
    QTimer wake_;
    bool showing_ = false;
};

} // namespace wrenfold::forms
