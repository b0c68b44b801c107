#include "ui/main_window/AddressPaste.h"

#include "core/range/network_block.h"
#include "core/status/sweep_status.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include <optional>

namespace {

// Sees a typed "/" before the key filter drops it, and lets the filter drop it.
class SlashTip : public QObject
{
public:
    explicit SlashTip(QLineEdit *box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->text() == QStringLiteral("/"))
            QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())),
                               QObject::tr("Paste a.b.c.d/nn, or type the last address in End IP"),
                               box_);
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *box_;
};

} // namespace

void acceptPastedNetworks(QLineEdit *startBox, QLineEdit *endBox,
                          std::function<void(const QString &)> tell)
{
    const auto fill = [startBox, endBox, tell](const QString &text) {
        // Only a paste or a drop brings a "/": the key filter lets none be typed.
        const std::optional<AddressRange> block = networkBlock(text.toStdString());
        if (!block)
            return;
        const QString first = QString::fromStdString(dottedText(block->StartOctet));
        const QString last = QString::fromStdString(dottedText(block->EndOctet));
        startBox->setText(first);
        endBox->setText(last);
        const std::uint64_t count = addressCount(*block).value_or(0);
        tell((count == 1 ? QObject::tr("%1 is %2 to %3, %4 address")
                         : QObject::tr("%1 is %2 to %3, %4 addresses"))
                 .arg(text.trimmed(), first, last, QString::fromStdString(countText(count))));
    };
    for (QLineEdit *box : {startBox, endBox}) {
        QObject::connect(box, &QLineEdit::textEdited, box, fill);
        new SlashTip(box);
    }
}
