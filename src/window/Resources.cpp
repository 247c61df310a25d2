/*
 * Looks up pictures and icons in the resources built into the program; both lookups register those
 * resources first, so callers need no set order.
 */
#include "window/Resources.h"

#include <QFile>
#include <QtGlobal>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
void wrenfoldInitResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace wrenfold {

QPixmap picture(const QString& name, qreal devicePixelRatio) {
    wrenfoldInitResources();
    const QString plain = QStringLiteral(":/pictures/%1.png").arg(name);
    const QString doubled = QStringLiteral(":/pictures/%1@2x.png").arg(name);
    // Any scaling above 1, such as 1.25, takes the doubled picture; without one the plain picture
    // serves.
    if (devicePixelRatio > 1.0 && QFile::exists(doubled)) {
        QPixmap sharp(doubled);
        sharp.setDevicePixelRatio(2.0);
        return sharp;
    }
    return QPixmap(plain);
}

QIcon programIcon() {
    wrenfoldInitResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/wrenfold.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace wrenfold
