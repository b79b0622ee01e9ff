// The window's fields with their frames copied show, to the pixel, what the
// application's style draws, in every state a field has.
#include "ui/inventario/disegni_copiati.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Draws a line edit in a real window, first with the application's style and then with StileCampi,
// and compares the two pictures pixel by pixel. Each data row sets one state: text, size, focus,
// enabled, read only or window colour. The styled field is drawn twice, because the first drawing
// makes the copy and the second uses it. The reference must be taken before the style is set.
class TestDisegniCopiati : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void campiComeLoStile_data();
    void campiComeLoStile();
};

void TestDisegniCopiati::campiComeLoStile_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QSize>("dimensione");
    QTest::addColumn<bool>("fuoco");
    QTest::addColumn<bool>("attivo");
    QTest::addColumn<bool>("solaLettura");
    QTest::addColumn<QColor>("sfondo");   // of the window below the field; invalid: its own

    QTest::newRow("empty") << QString() << QSize(161, 19) << false << true << false << QColor();
    QTest::newRow("a number") << QStringLiteral("1.234,50") << QSize(129, 19) << false << true << false << QColor();
    QTest::newRow("with the focus") << QStringLiteral("1") << QSize(161, 19) << true << true << false << QColor();
    QTest::newRow("disabled") << QStringLiteral("Pane") << QSize(161, 19) << false << false << false << QColor();
    QTest::newRow("read only") << QStringLiteral("Pane") << QSize(161, 19) << false << true << true << QColor();
    QTest::newRow("tall and narrow") << QStringLiteral("x") << QSize(20, 40) << false << true << false << QColor();
    // A copy that carried the usual window colour along with the frame would show against this
    // one.
    QTest::newRow("on another background") << QStringLiteral("Latte") << QSize(161, 19) << false << true << false << QColor(40, 90, 200);
}

void TestDisegniCopiati::campiComeLoStile()
{
    QFETCH(QString, testo);
    QFETCH(QSize, dimensione);
    QFETCH(bool, fuoco);
    QFETCH(bool, attivo);
    QFETCH(bool, solaLettura);
    QFETCH(QColor, sfondo);
    // setStyle does not take ownership. Declared before the window, the style is destroyed after
    // the widgets that use it.
    const std::unique_ptr<StileCampi> stile(StileCampi::Crea());
    QVERIFY(stile);
    QWidget finestra;
    finestra.resize(300, 100);
    if (sfondo.isValid()) {
        QPalette p = finestra.palette();
        p.setColor(QPalette::Window, sfondo);
        finestra.setPalette(p);
    }
    auto* campo = new QLineEdit(testo, &finestra);
    // at odd coordinates: the copy is made at (0, 0)
    campo->setGeometry(QRect(QPoint(13, 27), dimensione));
    campo->setEnabled(attivo);
    campo->setReadOnly(solaLettura);
    // Takes the focus in the rows where the field under test must not have it.
    auto* altro = new QLineEdit(&finestra);
    altro->setGeometry(200, 70, 60, 19);
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    if (fuoco) {
        finestra.activateWindow();
        campo->setFocus();
    } else {
        altro->setFocus();
    }
    const auto schermo = [&] {
        finestra.repaint();
        QCoreApplication::processEvents();
        QPaintDevice* d = finestra.backingStore()->paintDevice();
        // The cast is valid only for an image. The margin of 2 pixels also catches anything drawn
        // outside the field, and the common format keeps alpha out of the comparison.
        return d->devType() == QInternal::Image
            ? static_cast<QImage*>(d)->copy(campo->geometry().adjusted(-2, -2, 2, 2)).convertToFormat(QImage::Format_RGB32)
            : QImage();
    };
    const QImage comune = schermo();
    if (comune.isNull())
        QSKIP("this platform's backing store is not an image");
    campo->setStyle(stile.get());
    const QImage fatta = schermo();     // the copy made
    const QImage copiata = schermo();   // and copied again
    // Returns the field to the application's style.
    campo->setStyle(nullptr);
    // If the window never became active, or the style change moved the focus, the pictures would
    // show the wrong state; this fails first.
    QCOMPARE(campo->hasFocus(), fuoco);
    QCOMPARE(fatta, comune);
    QCOMPARE(copiata, comune);
}

QTEST_MAIN(TestDisegniCopiati)
#include "tst_disegni_copiati.moc"
