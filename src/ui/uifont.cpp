/*
 * Builds the windows' fonts from the application's font, a fixed list of families and sizes in
 * pixels.
 */
#include "uifont.h"

#include <QApplication>
#include <QFontDatabase>

namespace uifont {

QStringList chain() {
    return {
        QStringLiteral("MS PGothic"),         QStringLiteral("ＭＳ Ｐゴシック"),
        QStringLiteral("IPAPGothic"),         QStringLiteral("IPA Pゴシック"),
        QStringLiteral("VL PGothic"),         QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Source Han Sans JP"), QStringLiteral("Yu Gothic UI"),
        QStringLiteral("Meiryo UI"),          QStringLiteral("MS UI Gothic"),
    };
}

QStringList installedFamilies(const QStringList& chain,
                              const std::function<bool(const QString&)>& installed) {
    QStringList found;
    for (const QString& family : chain) {
        if (installed(family))
            found.append(family);
    }
    return found;
}

QFont windowFont() {
    QFont font = QApplication::font();
    const QStringList families =
        installedFamilies(chain(), [](const QString& f) { return QFontDatabase::hasFamily(f); });
    // With none of the families installed, the application's own family stays and only the size
    // changes.
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(12);
    return font;
}

// Starts from the application's font, so it has the chain's families only once apply() has run;
// before that it has whatever family the application started with.
QFont infoBoxFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

void apply() {
    QApplication::setFont(windowFont());
}

} // namespace uifont
