#include "ui/results/MixedScripts.h"

#include <QChar>
#include <QList>
#include <QStringTokenizer>

#include <algorithm>
#include <initializer_list>
#include <set>

namespace {

// The scripts that one label may hold together.
bool writtenTogether(const std::set<QChar::Script> &scripts)
{
    if (scripts.size() <= 1)
        return true;
    const auto within = [&scripts](std::initializer_list<QChar::Script> allowed) {
        return std::ranges::all_of(scripts, [&allowed](QChar::Script s) {
            return std::ranges::find(allowed, s) != allowed.end();
        });
    };
    return within({QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana,
                   QChar::Script_Katakana}) ||
           within({QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo}) ||
           within({QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul});
}

} // namespace

bool mixesScripts(const QString &name)
{
    for (const QStringView label : QStringTokenizer(name, u'.')) {
        std::set<QChar::Script> scripts;
        for (const char32_t c : label.toUcs4()) {
            const QChar::Script script = QChar::script(c);
            if (script != QChar::Script_Common && script != QChar::Script_Inherited &&
                script != QChar::Script_Unknown)
                scripts.insert(script);
        }
        if (!writtenTogether(scripts))
            return true;
    }
    return false;
}
