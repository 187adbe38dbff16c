#pragma once
// "Go to page": picks a page of the preview; the number is kept within 1..highest page.
#include "platform/ModalDialogs.h"

#include <QSpinBox>

// The page number with its spin arrows: whole numbers only (at most six digits); a number
// outside 1..highest is brought back into the range when the edit is left; the arrows and
// arrow keys wrap around at both ends.
class CPageSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CPageSpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;
};

class CPreGoto : public platform::Dialog {
    Q_OBJECT
public:
    CPreGoto(int highestPage, int currentPage, QWidget* parent = nullptr);

    // The page chosen with OK.
    int ChosenPage() const { return chosenPage_; }
    CPageSpinBox* PageEdit() const { return spin_; }

    // The limit of the edit: above highest gives highest, 0 or below gives 1.
    static int ClampPage(int number, int highestPage);

    void accept() override;

private:
    int highestPage_;
    int currentPage_;
    int chosenPage_;
    CPageSpinBox* spin_ = nullptr;
};
