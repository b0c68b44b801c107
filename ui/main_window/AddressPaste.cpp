#include "ui/main_window/AddressPaste.h"

#include "core/range/network_block.h"
#include "core/status/range_texts.h"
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

QString countQ(std::uint64_t count)
{
    return QString::fromStdString(countText(count));
}

// "198.18.0.0/24: its 254 host addresses, 198.18.0.1 to 198.18.0.254". Beyond a /24 the
// boxes' octet 4 runs from 1 to 254 in every block of 256, and the line says so.
QString whatWasFilled(const QString &pasted, const PastedNetwork &network, const QString &first,
                      const QString &last)
{
    const std::uint64_t filled = addressCount(network.range).value_or(0);
    if (filled == 1)
        return QObject::tr("%1: its one address, %2").arg(pasted, first);
    if (filled == network.hostAddresses)
        return QObject::tr("%1: its %2 host addresses, %3 to %4")
            .arg(pasted, countQ(filled), first, last);
    return QObject::tr("%1: %2 of its %3 host addresses, %4 to %5 (octet 4 from 1 to 254)")
        .arg(pasted, countQ(filled), countQ(network.hostAddresses), first, last);
}

} // namespace

void acceptPastedNetworks(QLineEdit *startBox, QLineEdit *endBox,
                          std::function<void(const QString &)> tell)
{
    const auto fill = [startBox, endBox, tell](const QString &text) {
        // Only a paste or a drop brings a "/" or a "-": the key filter lets neither be typed.
        const std::string pasted = text.toStdString();
        const std::optional<PastedNetwork> network = pastedNetwork(pasted);
        const std::optional<AddressRange> range = network ? network->range : dashedRange(pasted);
        if (!range)
            return;
        const QString first = QString::fromStdString(dottedText(range->firstOctets));
        const QString last = QString::fromStdString(dottedText(range->lastOctets));
        startBox->setText(first);
        endBox->setText(last);
        // A pasted range tells what it sweeps, as typed boxes do.
        tell(network ? whatWasFilled(text.trimmed(), *network, first, last)
                     : QString::fromStdString(
                           rangePreviewText(first.toStdString(), last.toStdString())));
    };
    for (QLineEdit *box : {startBox, endBox}) {
        QObject::connect(box, &QLineEdit::textEdited, box, fill);
        new SlashTip(box);
    }
}
