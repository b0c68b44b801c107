#include "ui/results/MakerNames.h"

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

QString MakerNames::makerOf(const QString &macText) const
{
    const std::string text = macText.toStdString();
    const auto bits = macBits(text);
    if (!bits)
        return {};
    if (isLocallyAdministered(*bits))
        return locallyAdministered();
    if (!registry_)
        return {};
    const auto maker = registry_->maker(text);
    return maker ? QString::fromStdString(*maker) : QString{};
}

QString MakerNames::tipFor(const QString &macText) const
{
    const QString maker = makerOf(macText);
    if (maker.isEmpty())
        return {};
    if (maker == locallyAdministered())
        return tr("Locally administered address");
    // Plain text: the table's tooltips show it as such, and a screen reader reads it.
    return tr("Made by %1").arg(maker);
}

QString MakerNames::locallyAdministered()
{
    return tr("Locally administered");
}
