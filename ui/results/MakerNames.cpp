#include "ui/results/MakerNames.h"

#include <QTextDocument>

#include <system_error>

MakerNames::MakerNames(std::string folder, QObject *parent)
    : QObject(parent), folder_(std::move(folder))
{}

MakerNames::~MakerNames()
{
    if (reading_.valid())
        reading_.wait();
}

void MakerNames::prepare()
{
    if (asked_)
        return;
    asked_ = true;
    try {
        reading_ = std::async(std::launch::async, [this] {
            auto registry =
                std::make_shared<const MakerRegistry>(MakerRegistry::readFolder(folder_));
            // The registry goes to the window's thread; this object outlives the reading.
            QMetaObject::invokeMethod(
                this,
                [this, registry] {
                    registry_ = registry;
                    emit becameReady();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        // No thread to read with: the tooltips name no makers.
    }
}

QString MakerNames::tipFor(const QString &macText) const
{
    const std::string text = macText.toStdString();
    const auto bits = macBits(text);
    if (!bits)
        return {};
    if (isLocallyAdministered(*bits))
        return tr("Locally administered address");
    if (!registry_)
        return {};
    const auto maker = registry_->maker(text);
    if (!maker)
        return {};
    // The name is the registry's text, never markup: a tooltip that looks like rich text is
    // given as the plain text it is.
    const QString tip = tr("Made by %1").arg(QString::fromStdString(*maker));
    return Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal) : tip;
}

QString MakerNames::makerOf(const QString &macText) const
{
    if (!registry_)
        return {};
    const auto maker = registry_->maker(macText.toStdString());
    return maker ? QString::fromStdString(*maker) : QString();
}
