#pragma once

#include "core/lookup/maker_registry.h"

#include <QObject>
#include <QString>

#include <future>
#include <memory>
#include <string>

// The makers of network cards for the results table's tooltips. The registries are read
// once, on a thread of their own, the first time the table has rows; until they are in, and
// for an address no registry knows, there is no name.
class MakerNames : public QObject
{
    Q_OBJECT

public:
    explicit MakerNames(std::string folder = MakerRegistry::DebianFolder,
                        QObject *parent = nullptr);
    // Waits for a reading still under way.
    ~MakerNames() override;

    // Starts reading the registries, once.
    void prepare();
    // The tooltip of a MAC cell: its maker, "Locally administered address", or nothing.
    QString tipFor(const QString &macText) const;
    // The card's maker as the registry names it, "Locally administered" for an address its
    // owner chose, or nothing.
    QString makerOf(const QString &macText) const;
    bool ready() const { return registry_ != nullptr; }

signals:
    void becameReady();

private:
    // What makerOf says of an address its owner chose.
    static QString locallyAdministered();

    std::string folder_;
    bool asked_ = false;
    std::shared_ptr<const MakerRegistry> registry_;
    std::future<void> reading_;
};
