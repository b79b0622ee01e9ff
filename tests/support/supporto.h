#pragma once
// Shared test support: a small SQLite fixture builder, term.ini's scramble, the
// lookup of a window's controls by their names, and a helper that answers the
// modal box that is up.
#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <source_location>
#include <type_traits>

/// A small tmpfs mounted over `cartella` for as long as it lives (root only),
/// for writes that meet a full disk; `montato` false (and `motivo` why) when
/// it could not be mounted.
struct DiscoPiccolo {
    explicit DiscoPiccolo(const QString& cartella, int kib = 256);
    ~DiscoPiccolo();
    DiscoPiccolo(const DiscoPiccolo&) = delete;
    DiscoPiccolo& operator=(const DiscoPiccolo&) = delete;
    /// Fills the disk with the file "riempitivo", then frees `libero` bytes of it.
    void Riempi(qint64 libero = 0);
    /// Removes "riempitivo".
    void Libera();
    QString cartella;
    bool montato = false;
    QString motivo;
};

/// A product row of the fixture; a null QVariant is stored as Null.
struct ProdottoProva {
    qint64 id = 0;
    QVariant codice;
    QVariant descrizione;
    QVariant barcode;
    QVariant prezzoPubblico;
    QVariant prezzoAcquisto;
    QVariant giacenza;
};

/// A counted row of the fixture (IDInventarioReale is assigned by the database).
struct ContatoProva {
    QVariant descrizione;
    QVariant barcode;
    QVariant prezzoPubblico;
    QVariant prezzoAcquisto;
    QVariant giacenzaReale;
    QVariant giacenzaStatistica;
    QVariant data = QStringLiteral("2024-12-17");
    qint64 idTarvino = 0;
    qint64 idEliminato = 0;
    QVariant codice;
};

/// Creates (or replaces) an SQLite database with the program's tables and rows.
void CreaDatabaseProva(const QString& file, const QList<ProdottoProva>& prodotti,
                       const QList<ProdottoProva>& eliminati = {},
                       const QList<ContatoProva>& contati = {});
/// Adds rows to the tables of an SQLite file made by CreaDatabaseProva.
void AggiungiSqlite(const QString& file, const QList<ProdottoProva>& prodotti,
                    const QList<ProdottoProva>& eliminati = {}, const QList<ContatoProva>& contati = {});
/// Runs one SQL statement on the file with the sqlite3 C API (outside the program).
void EseguiSqlite(const QString& file, const QString& sql);
/// Rows of a query on the file, each as a list of texts (Null as "<NULL>").
QList<QStringList> InterrogaSqlite(const QString& file, const QString& sql);

/// term.ini's line scramble as a reader of the file would apply it, byte by
/// byte on the Windows-1252 text, apart from the program's own code.
QByteArray Scrambla(const QByteArray& logica);
/// The path of one of the project's programs (contamerce-parametri, ...): in
/// CONTAMERCE_BIN, else beside the test; on Windows beside the test, ".exe".
QString ProgrammaProgetto(const QString& nome);
QByteArray Descrambla(const QByteArray& scramblata);

/// What a modal box showed.
struct BoxVisto {
    QString classe;   // "QMessageBox", or the dialog's objectName()
    QString titolo;
    QString testo;
    QString informativo;   // a QMessageBox's informative text
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QMessageBox::StandardButtons pulsanti;
};

/// Answers modal boxes as they come up: each time one is up, it is recorded
/// and answered with the next button in `risposte` (the last one repeats;
/// QMessageBox::Ok when empty). For a dialog that is not a QMessageBox,
/// `suDialogo` (when set) is called once with it instead.
class RispondiModali {
public:
    explicit RispondiModali(QList<QMessageBox::StandardButton> risposte = {});
    ~RispondiModali();
    QList<BoxVisto> visti;
    std::function<void(QWidget*)> suDialogo;
private:
    void Controlla();
    QList<QMessageBox::StandardButton> m_risposte;
    class QTimer* m_timer;
    QWidget* m_ultimoDialogo = nullptr;
};

/// Fails the test at `dove`: under `genitore` there are `trovati` (0 or more
/// than one) objects of `classe` named `nome`.
void WidgetMancante(const QObject* genitore, const char* classe, const char* nome, qsizetype trovati,
                    const std::source_location& dove);

/// The control of class T named `nome` (its objectName) in the window of
/// `genitore`: one of its children, not one of a dialog open over it. When
/// there is none, or more than one, the test fails there naming it, and a
/// stand-in of T is given, so that the test goes on to fail rather than crash.
template <class T>
T* Widget(QObject* genitore, const char* nome,
          const std::source_location& dove = std::source_location::current())
{
    QList<T*> trovati;
    for (T* o : genitore->findChildren<T*>(QString::fromLatin1(nome))) {
        if constexpr (std::is_base_of_v<QWidget, T>) {
            const auto* g = qobject_cast<const QWidget*>(genitore);
            if (g && o->window() != g->window())
                continue;
        }
        trovati << o;
    }
    if (trovati.size() == 1)
        return trovati.first();
    WidgetMancante(genitore, T::staticMetaObject.className(), nome, trovati.size(), dove);
    if constexpr (std::is_base_of_v<QWidget, T>)
        return new T(qobject_cast<QWidget*>(genitore));
    else
        return new T(genitore);
}
