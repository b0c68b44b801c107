#include "ui/dialogs/batchWiz.h"

#include "core/output/text_file.h"
#include "ui/widgets/CommandErrors.h"
#include "ui/widgets/Placement.h"
#include "ui/widgets/PlainMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <chrono>

namespace {

// Ranges up to this size are generated in one go: filling the text area with them takes a
// few tens of milliseconds. Larger ones are appended in steps behind a progress dialog,
// since the text area takes some microseconds per line, seconds for a million lines.
constexpr std::uint64_t LinesInOneGo = 10'000;
// Above this many addresses Generate asks first.
constexpr std::uint64_t AskAbove = 100'000;
// A text area with more lines than this takes gigabytes; Generate refuses such ranges.
constexpr std::uint64_t MostLines = 10'000'000;

// Lines are appended a thousand at a time, so that the text area updates its layout
// and scroll bars once per batch rather than per line, and each step returns to the event
// loop after a short while, so that the window keeps painting and Cancel keeps working.
constexpr std::size_t LinesPerAppend = 1'000;
constexpr std::chrono::milliseconds StepLength{25};
// The narrowest wizard leaves this much room right of its last box and button, as much as
// left of its first; the text area keeps at least a few lines.
constexpr int StripRightGap = 4;
constexpr int LeastTextLines = 3;

QString tooManyAddressesText(std::optional<std::uint64_t> count)
{
    const QString held =
        count ? QString::number(*count) : QStringLiteral("more than %1").arg(UINT64_MAX);
    return QStringLiteral("This range holds %1 addresses. Generate makes at most %2 lines; "
                          "please choose a smaller range.")
        .arg(held)
        .arg(MostLines);
}

} // namespace

TForm2::TForm2(const QString &startText, const QString &endText, const AddressRange &range,
               QWidget *parent)
    : QDialog(parent), range_(range)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Batch Wizard [") + startText + QStringLiteral(" - ") + endText +
                   QStringLiteral("]"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(386, 293);

    Panel1 = named(new QWidget(this), "Panel1");
    Panel1->setFixedHeight(81);
    Label1 = placedLabel("Label1", QStringLiteral("Command"), 4, 4, Panel1);
    Label2 = placedLabel("Label2", QStringLiteral("Address"), 131, 4, Panel1);
    Label3 = placedLabel("Label3", QStringLiteral("Switches"), 258, 4, Panel1);
    eCommand =
        placed(new QLineEdit(QStringLiteral("ping"), Panel1), "eCommand", QRect(4, 23, 121, 21));
    // Only shows where the address stands in a line.
    Edit2 = placed(new QLineEdit(QStringLiteral("xxx.xxx.xxx.xxx"), Panel1), "Edit2",
                   QRect(131, 23, 121, 21));
    Edit2->setReadOnly(true);
    eSwitch = placed(new QLineEdit(QStringLiteral("-n 1 -w 50"), Panel1), "eSwitch",
                     QRect(258, 23, 121, 21));
    // The labels name their boxes, also for a screen reader.
    Label1->setBuddy(eCommand);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(eSwitch);
    eCommand->setAccessibleName(QStringLiteral("Command"));
    Edit2->setAccessibleName(QStringLiteral("Address"));
    Edit2->setAccessibleDescription(QStringLiteral("Where each line puts the address"));
    eSwitch->setAccessibleName(QStringLiteral("Switches"));
    bGo = placedButton("bGo", QStringLiteral("Generate"), QRect(4, 50, 75, 25), Panel1);
    bSave = placedButton("bSave", QStringLiteral("Save"), QRect(304, 50, 75, 25), Panel1);
    // No default button, so that Enter in a box does not start Generate.
    for (QPushButton *button : {bGo, bSave})
        button->setAutoDefault(false);
    Panel1->setMinimumWidth(Panel1->childrenRect().right() + 1 + StripRightGap);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(QStringLiteral("Batch file"));
    Memo1->setAccessibleDescription(QStringLiteral("One line per address of the range"));
    Memo1->setMinimumHeight(Memo1->minimumSizeHint().height() +
                            LeastTextLines * Memo1->fontMetrics().lineSpacing());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Memo1);

    setTabOrder(eCommand, Edit2);
    setTabOrder(Edit2, eSwitch);
    setTabOrder(eSwitch, bGo);
    setTabOrder(bGo, bSave);
    setTabOrder(bSave, Memo1);

    connectCommand(bGo, &QPushButton::clicked, this, &TForm2::bGoClick);
    connectCommand(bSave, &QPushButton::clicked, this, &TForm2::bSaveClick);

    stepTimer_.setSingleShot(true);
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, &TForm2::generateStep);
}

TForm2::~TForm2() = default;

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // A dialog closes on Esc; the wizard keeps its text until the user closes it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::bGoClick()
{
    const auto count = addressCount(range_);
    if (!count || *count > MostLines) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Warning"),
                         tooManyAddressesText(count));
        return;
    }
    if (*count > AskAbove) {
        const auto answer = showPlainMessage(
            this, QMessageBox::Question, QApplication::applicationDisplayName(),
            QStringLiteral("This range holds %1 addresses. Generate %1 lines?").arg(*count),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    if (*count <= LinesInOneGo) {
        Memo1->setPlainText(QString::fromStdString(
            batchText(eCommand->text().toStdString(), eSwitch->text().toStdString(), range_)));
        return;
    }
    startSteppedGenerate(*count);
}

void TForm2::startSteppedGenerate(std::uint64_t count)
{
    // An undo record per appended batch would only cost memory: Generate replaces
    // everything and starts a new undo history, as setPlainText does.
    Memo1->setUndoRedoEnabled(false);
    Memo1->clear();
    pendingLines_.emplace(eCommand->text().toStdString(), eSwitch->text().toStdString(), range_);

    progress_ = std::make_unique<QProgressDialog>(QStringLiteral("Generating the batch lines..."),
                                                  QStringLiteral("Cancel"), 0,
                                                  static_cast<int>(count + 2), this);
    progress_->setWindowTitle(QApplication::applicationDisplayName());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->show();
    stepTimer_.start();
}

void TForm2::generateStep()
{
    if (progress_->wasCanceled()) {
        endSteppedGenerate(false);
        return;
    }
    const auto stepEnd = std::chrono::steady_clock::now() + StepLength;
    // Inserted at the end through a cursor of its own, so that the view stays at the top
    // as after a Generate in one go, instead of following every append to the end.
    QTextCursor end(Memo1->document());
    end.movePosition(QTextCursor::End);
    do {
        const bool first = Memo1->document()->isEmpty();
        end.insertText((first ? QString() : QStringLiteral("\n")) +
                       QString::fromStdString(pendingLines_->next(LinesPerAppend)));
    } while (!pendingLines_->atEnd() && std::chrono::steady_clock::now() < stepEnd);
    if (pendingLines_->atEnd()) {
        endSteppedGenerate(true);
        return;
    }
    // A modal progress dialog handles pending events here, a click on Cancel among them;
    // the next step sees it.
    progress_->setValue(static_cast<int>(pendingLines_->linesGiven()));
    stepTimer_.start();
}

void TForm2::endSteppedGenerate(bool completed)
{
    stepTimer_.stop();
    pendingLines_.reset();
    progress_.reset();
    if (completed)
        Memo1->moveCursor(QTextCursor::Start); // the first insert took the user's cursor along
    else
        Memo1->clear(); // never leave half a batch file behind
    Memo1->setUndoRedoEnabled(true);
}

void TForm2::bSaveClick()
{
    QFileDialog SaveDialog1(this, QStringLiteral("Export Batch File"));
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setNameFilter(QStringLiteral("Batch File (*.bat)"));
    SaveDialog1.setDefaultSuffix(QStringLiteral("bat"));
    if (SaveDialog1.exec() != QDialog::Accepted)
        return;

    const QByteArray text = Memo1->toPlainText().toUtf8();
    writeTextFile(QFile::encodeName(SaveDialog1.selectedFiles().constFirst()).toStdString(),
                  std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}
