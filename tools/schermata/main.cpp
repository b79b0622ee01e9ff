// contamerce-schermata: the real windows as the operator sees them, driven by
// a list of steps and saved as pictures for the documentation.
//
//   contamerce-schermata CARTELLA PASSO...
//
// CARTELLA is a program's folder with its term.ini. Each PASSO is one argument:
//   scrivi OGGETTO TESTO   types TESTO into the control OGGETTO (its objectName)
//   tasto OGGETTO TASTO    presses and releases a key there: Invio, Giu, Su, Esc, Tab, F1...
//   clic OGGETTO           clicks the control
//   riga [LISTA] N         clicks line N (from 1; "ultima" for the last) of the counted list,
//                          or of the list LISTA
//   menu TITOLO            opens that menu of the menu bar
//   voce TESTO             chooses the menu entry TESTO
//   bottone TESTO          clicks the button TESTO of the dialog or message box that is up
//   attendi MS             lets the program work for MS milliseconds
//   aspetta TITOLO         waits until a box or dialog with that title is up
//   finche CAMPO TESTO     waits until the field CAMPO of the window shows TESTO
//   errore                 from then on an error shows the error dialog instead of failing
//                          the run; its button ends the run as it ends the program
//   foto FILE.png          saves the main window with whatever is open over it
//   sposta FILE NUOVO      renames a file of CARTELLA (the database taken away and given back)
// A step waits while the program is busy (busy pointer, window disabled). A
// message box or dialog still up at the end, or an error, fails the run. A
// document the program opens (the listing) is printed, not opened; the clock
// stands still at 18/12/2024 10:30.
#include "ui/comune/piattaforma_sistema.h"
#include "core/log_salva_riga.h"
#include "core/parametri.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/inventario/frm_inventario.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QAbstractItemView>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

class PiattaformaSchermata : public PiattaformaSistema {
public:
    using PiattaformaSistema::PiattaformaSistema;
    // one day after the demo database's last count, so that the pictures and
    // the example files come out the same at every run
    QDateTime Adesso() const override { return QDateTime(QDate(2024, 12, 18), QTime(10, 30)); }
    void ApriDocumento(const QString& percorso) override
    {
        std::printf("contamerce-schermata: aperto %s\n", qPrintable(percorso));
    }
    // the error dialog's button: the program would end here, and so does the run
    void TerminaProcesso() override
    {
        QTimer::singleShot(0, [] { QApplication::exit(0); });
    }
};

// The program's reporter; a run that wants no dialog hands the reports to suErrore.
class SegnalatoreSchermata : public SegnalatoreFinestra {
public:
    using SegnalatoreFinestra::SegnalatoreFinestra;
    void MostraErrore(const RapportoErrore& r) override
    {
        if (suErrore)
            suErrore(r);
        else
            SegnalatoreFinestra::MostraErrore(r);
    }
    std::function<void(const RapportoErrore&)> suErrore;
};

QString SenzaAcceleratore(QString t)
{
    return t.remove(QLatin1Char('&')).trimmed();
}

class Regista {
public:
    Regista(FrmInventario& finestra, QStringList passi) : m_finestra(finestra), m_passi(std::move(passi)) {}

    /// "errore" as a step: from then on an error shows the program's own error dialog.
    std::function<void()> MostraErrori;

    bool fallito = false;

    /// Steps start once the window has loaded, or inside a box that its load opened.
    void Avvia()
    {
        // an error the load itself reports must find the dialog
        if (!m_passi.isEmpty() && m_passi.first() == QLatin1String("errore")) {
            MostraErrori();
            m_indice = 1;
        }
        QTimer::singleShot(0, [this] { Prossimo(); });
        m_finestra.Form_Load();
        m_caricata = true;
    }

private:
    void Fallisci(const QString& motivo)
    {
        std::fprintf(stderr, "contamerce-schermata: passo %d \"%s\": %s\n", m_indice,
                     qPrintable(m_indice > 0 ? m_passi.value(m_indice - 1) : QString()), qPrintable(motivo));
        fallito = true;
    }

    bool Occupato() const
    {
        if (QApplication::overrideCursor())
            return true;
        // the window, or the box over it, disabled while it works
        QWidget* w = QApplication::activeModalWidget();
        return w ? !w->isEnabled() : !m_finestra.isEnabled();
    }

    void Prossimo()
    {
        if (fallito) {
            Fine();
            return;
        }
        if (Occupato() || (!m_caricata && !QApplication::activeModalWidget())) {
            QTimer::singleShot(50, [this] { Prossimo(); });
            return;
        }
        if (m_indice >= m_passi.size()) {
            Fine();
            return;
        }
        // "aspetta TITOLO": until a box or dialog with that title is up;
        // "finche CAMPO TESTO": until that field shows that text (a save done)
        const bool finche = m_passi[m_indice].startsWith(QLatin1String("finche "));
        if (finche || m_passi[m_indice].startsWith(QLatin1String("aspetta "))) {
            QWidget* m = QApplication::activeModalWidget();
            const QString resto = m_passi[m_indice].section(QLatin1Char(' '), 1);
            auto* campo = finche ? m_finestra.findChild<QLineEdit*>(resto.section(QLatin1Char(' '), 0, 0)) : nullptr;
            const bool fatto = finche ? campo && campo->text() == resto.section(QLatin1Char(' '), 1)
                                      : m && m->windowTitle() == resto;
            if (!fatto) {
                if (++m_attese > 600)   // 30 s
                    Fallisci(QStringLiteral("ancora niente dopo 30 s: %1").arg(m_passi[m_indice]));
                QTimer::singleShot(50, [this] { Prossimo(); });
                return;
            }
            m_attese = 0;
            ++m_indice;
            QTimer::singleShot(0, [this] { Prossimo(); });
            return;
        }
        const QString passo = m_passi[m_indice++];
        // scheduled first: a step that opens a modal box returns only when the
        // box is closed, and the next steps must run inside it
        QTimer::singleShot(150, [this] { Prossimo(); });
        Esegui(passo);
    }

    void Fine()
    {
        if (m_finito)
            return;
        m_finito = true;
        // nobody will answer a box left open: close it, and the run fails
        while (QWidget* w = QApplication::activeModalWidget()) {
            Fallisci(QStringLiteral("finestra ancora aperta: %1").arg(w->windowTitle()));
            w->close();
            QApplication::processEvents();
        }
        QApplication::exit(fallito ? 1 : 0);
    }

    QWidget* Oggetto(const QString& nome)
    {
        if (QWidget* m = QApplication::activeModalWidget()) {
            if (m->objectName() == nome)
                return m;
            if (auto* w = m->findChild<QWidget*>(nome))
                return w;
        }
        if (auto* w = m_finestra.findChild<QWidget*>(nome))
            return w;
        Fallisci(QStringLiteral("nessun controllo %1").arg(nome));
        return nullptr;
    }

    static int Tasto(const QString& nome)
    {
        if (nome == QLatin1String("Invio"))
            return Qt::Key_Return;
        if (nome == QLatin1String("Giu"))
            return Qt::Key_Down;
        if (nome == QLatin1String("Su"))
            return Qt::Key_Up;
        const QKeySequence k(nome);
        return k.isEmpty() ? 0 : k[0].key();
    }

    void Esegui(const QString& passo)
    {
        const QString azione = passo.section(QLatin1Char(' '), 0, 0);
        const QString resto = passo.section(QLatin1Char(' '), 1);
        const QString oggetto = resto.section(QLatin1Char(' '), 0, 0);
        const QString testo = resto.section(QLatin1Char(' '), 1);

        if (azione == QLatin1String("scrivi") || azione == QLatin1String("tasto")) {
            QWidget* w = Oggetto(oggetto);
            if (!w)
                return;
            w->setFocus();
            if (azione == QLatin1String("scrivi")) {
                QTest::keyClicks(w, testo);
            } else if (const int t = Tasto(testo)) {
                QTest::keyClick(w, Qt::Key(t));
            } else {
                Fallisci(QStringLiteral("tasto sconosciuto"));
            }
        } else if (azione == QLatin1String("clic")) {
            if (QWidget* w = Oggetto(oggetto))
                QTest::mouseClick(w, Qt::LeftButton);
        } else if (azione == QLatin1String("riga")) {
            // "riga N" on the counted list, "riga LISTA N" on another list
            QAbstractItemView* lista = testo.isEmpty()
                ? m_finestra.findChild<QAbstractItemView*>(QStringLiteral("lvwProdotti"))
                : qobject_cast<QAbstractItemView*>(Oggetto(oggetto));
            if (!lista)
                return Fallisci(QStringLiteral("nessuna lista %1").arg(oggetto));
            const QString quale = testo.isEmpty() ? resto : testo;
            const int righe = lista->model()->rowCount();
            const int n = quale == QLatin1String("ultima") ? righe : quale.toInt();
            if (n < 1 || n > righe)
                return Fallisci(QStringLiteral("la lista ha %1 righe").arg(righe));
            const QModelIndex i = lista->model()->index(n - 1, 0);
            lista->scrollTo(i);
            // beside the check box, on the text of the line
            const QRect r = lista->visualRect(i);
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(r.left() + r.width() / 2, r.center().y()));
        } else if (azione == QLatin1String("menu")) {
            for (QAction* a : m_finestra.menuBar()->actions()) {
                if (a->menu() && SenzaAcceleratore(a->text()) == resto) {
                    m_finestra.menuBar()->setActiveAction(a);
                    return;
                }
            }
            Fallisci(QStringLiteral("nessun menu"));
        } else if (azione == QLatin1String("voce")) {
            for (QAction* a : m_finestra.findChildren<QAction*>()) {
                if (!a->menu() && SenzaAcceleratore(a->text()) == resto) {
                    if (QWidget* aperto = QApplication::activePopupWidget())
                        aperto->close();
                    a->trigger();
                    return;
                }
            }
            Fallisci(QStringLiteral("nessuna voce"));
        } else if (azione == QLatin1String("bottone")) {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                return Fallisci(QStringLiteral("nessuna finestra aperta"));
            for (QAbstractButton* b : m->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && SenzaAcceleratore(b->text()) == resto) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            }
            Fallisci(QStringLiteral("nessun bottone"));
        } else if (azione == QLatin1String("errore")) {
            MostraErrori();
        } else if (azione == QLatin1String("sposta")) {
            // a file of the station's folder renamed: the database taken away, and given back
            const QDir cartella(m_finestra.piattaforma().CartellaProgramma());
            if (!QFile::rename(cartella.filePath(oggetto), cartella.filePath(testo)))
                Fallisci(QStringLiteral("file non spostato"));
        } else if (azione == QLatin1String("attendi")) {
            QTest::qWait(resto.toInt());
        } else if (azione == QLatin1String("foto")) {
            Foto(resto);
        } else {
            Fallisci(QStringLiteral("passo sconosciuto"));
        }
    }

    // The main window and, where they stand over it, the menus, dialogs and boxes
    // that are up; each window with a title bar, as a desktop draws it.
    void Foto(const QString& file)
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        constexpr int barra = 24;
        const auto titolo = [](QWidget* w) {
            return w->windowType() == Qt::Popup ? QRect() : QRect(w->x(), w->y() - barra, w->width(), barra);
        };
        QList<QWidget*> finestre{&m_finestra};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &m_finestra && w->isVisible() && w->width() > 1)
                finestre << w;
        // a dialog over the window that opened it, a box over the dialog, a menu over all
        const auto livello = [](QWidget* w) {
            int n = w->windowType() == Qt::Popup ? 100 : 0;
            for (QWidget* p = w->parentWidget(); p; p = p->window()->parentWidget())
                ++n;
            return n;
        };
        std::stable_sort(finestre.begin(), finestre.end(), [&](QWidget* a, QWidget* b) { return livello(a) < livello(b); });
        QRect tutto;
        for (QWidget* w : finestre)
            tutto |= w->geometry() | titolo(w);

        QPixmap foto(tutto.size() * m_finestra.devicePixelRatio());
        foto.setDevicePixelRatio(m_finestra.devicePixelRatio());
        foto.fill(QColor(0x60, 0x60, 0x60));
        QPainter p(&foto);
        QWidget* attiva = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &m_finestra;
        for (QWidget* w : finestre) {
            const QRect t = titolo(w).translated(-tutto.topLeft());
            if (!t.isNull()) {
                p.fillRect(t, w == attiva ? QColor(0x3b, 0x6e, 0xa5) : QColor(0x8c, 0x8c, 0x8c));
                QFont f = p.font();
                f.setBold(true);
                p.setFont(f);
                p.setPen(Qt::white);
                p.drawText(t, Qt::AlignCenter, w->windowTitle().remove(QStringLiteral("[*]")));
            }
            const QPoint dove = w->geometry().topLeft() - tutto.topLeft();
            p.drawPixmap(dove, w->grab());
            p.setPen(QColor(0x40, 0x40, 0x40));
            p.drawRect(QRect(dove - QPoint(0, t.height()), w->size() + QSize(0, t.height())).adjusted(0, 0, -1, -1));
        }
        p.end();
        if (!foto.save(file))
            Fallisci(QStringLiteral("impossibile scrivere %1").arg(file));
    }

    FrmInventario& m_finestra;
    QStringList m_passi;
    int m_indice = 0;
    bool m_finito = false;
    bool m_caricata = false;
    int m_attese = 0;
};

}   // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Contamerce"));
    const QStringList arg = QCoreApplication::arguments().mid(1);
    if (arg.size() < 2) {
        std::fprintf(stderr, "Uso: contamerce-schermata CARTELLA PASSO...\n");
        return 1;
    }

    // Qt's own button texts in Italian, as the program has them
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);

    PiattaformaSchermata piattaforma(arg[0]);
    SegnalatoreSchermata segnalatore(piattaforma);
    Parametri parametri(piattaforma, segnalatore);
    LogSalvaRiga log(piattaforma, segnalatore);
    ConnessionePrincipale principale(piattaforma, parametri);
    FrmInventario finestra(Servizi{piattaforma, parametri, principale, log, segnalatore});
    Regista regista(finestra, arg.mid(1));
    segnalatore.suErrore = [&](const RapportoErrore& r) {
        std::fprintf(stderr, "contamerce-schermata: errore %.0f linea %d: %s (%s)\n", r.numero, int(r.linea),
                     qPrintable(r.descrizione), qPrintable(r.oggettoAttivo));
        regista.fallito = true;
    };
    regista.MostraErrori = [&] { segnalatore.suErrore = nullptr; };
    finestra.show();
    finestra.activateWindow();
    QTimer::singleShot(0, [&] { regista.Avvia(); });
    return app.exec();
}
