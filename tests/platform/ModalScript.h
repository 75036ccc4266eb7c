// Answers Qt modal dialogs from a test: each step is given the next modal widget that
// appears and acts on it (fills a field, clicks a button, accepts).
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  bool done() const { return steps_.empty(); }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || steps_.empty() || !modal->isVisible()) return;
    last_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // Run outside this timer's slot: Qt does not fire a timer again while its slot runs,
    // and a step may open a nested modal (an overwrite question) that needs the next step.
    QPointer<QWidget> target = modal;
    QTimer::singleShot(0, [step, target] {
      if (target) step(target);
    });
  }
  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  QTimer timer_;
};
