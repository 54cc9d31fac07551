#pragma once
// A number box of a toolbar that takes the keyboard while it is clicked into: the digits
// typed go into it, Enter or leaving it applies them, Esc gives back the number it had;
// Enter and Esc then hand the keyboard back (`handBack`), so the window's single-key
// commands never fire while the box is being typed into.

#include <QSpinBox>

#include <functional>

class CountBox final : public QSpinBox {
 public:
  CountBox(QWidget* parent, std::function<void()> handBack);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> handBack_;
};
