#include "ui/inventario/pannello_salvataggio.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/errore.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

// A count that was not stored: a warning that the next scan cannot close.

namespace {

// Keys reaching the warning are taken from it: a scanner's Enter, Tab, digits
// and letters would close it unseen. Escape, which no scanner sends, and a
// click acknowledge it.
class SoloConferma : public QObject {
public:
    explicit SoloConferma(QWidget* avviso) : m_avviso(avviso) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        const QEvent::Type t = evento->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
            return false;
        auto* w = qobject_cast<QWidget*>(oggetto);
        if (!w || w->window() != m_avviso || static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape)
            return false;
        // an accepted override keeps a button's mnemonic from firing
        if (t == QEvent::ShortcutOverride)
            evento->accept();
        return true;
    }

private:
    QWidget* m_avviso;
};

}   // namespace

void PannelloSalvataggio::AvvisoNonSalvato(bool critico, const QString& motivo, const Errore* causa)
{
    // the keys typed while it waited are not for the window as it is now
    m_digitazione.Scarta();
    QApplication::beep();
    // the quantity first: a long description is cut at the end of the bar
    const ProdottoCaricato* p = m_sessione.Prodotto();
    const QString cosa =
        QStringLiteral("NON SALVATO: quantità %1 di %2 %3")
            .arg(TxtCopieReali->text(), p ? p->codInterno : QString(), p ? p->descrizione : QString());
    // where the operator looks, for as long as the warning is up
    m_ricerca.MostraNonSalvato(cosa);

    QMessageBox box(critico ? QMessageBox::Critical : QMessageBox::Warning, QStringLiteral("Attenzione!!"), motivo,
                    QMessageBox::Ok, window());
    QString dettaglio = cosa;
    // a database file removed or replaced is said as such
    if (causa && causa->Descrizione().startsWith(QLatin1String("Il file del database")))
        dettaglio += QLatin1Char('\n') + causa->Descrizione();
    box.setInformativeText(dettaglio + QStringLiteral("\nFare clic su OK (o premere Esc) per continuare."));
    box.setEscapeButton(QMessageBox::Ok);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setFocusPolicy(Qt::NoFocus);   // Space on a focused button would click it
    SoloConferma filtro(&box);
    qApp->installEventFilter(&filtro);
    box.exec();
    qApp->removeEventFilter(&filtro);
    m_ricerca.NascondiNonSalvato();
}
