// Fuzz target of the password mask of the configuration dialog: random
// connection strings, OLE DB and ODBC, well formed or not, hold one known
// password; no character of it may ever be visible in the masked text.
//
// The password is made of Greek letters, which nothing else in a string uses,
// so a visible Greek letter is a visible password character. Where the noise
// around it makes the password part of another value (a quoted user name
// swallowing "PWD=..."), the translation no longer reads it as the password;
// only what the translation reads as the password, or anything after a
// "PWD=" in a string it cannot read, must be hidden.
//
//   fuzz_maschera [seconds [seed]]
#include "ui/configurazione/form_configurazione.h"
#include "core/errore.h"
#include "core/stringa_connessione.h"

#include <QRandomGenerator>
#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

const QChar Maschera(0x25CF);

bool Segreto(QChar c) { return c.unicode() >= 0x03B1 && c.unicode() <= 0x03C9; }

class Generatore {
public:
    explicit Generatore(quint32 seme) : m_r(seme) {}

    QString Password()
    {
        // Each letter once, so that a letter seen tells where it came from.
        QString lettere;
        for (char16_t c = 0x03B1; c <= 0x03C9; ++c)
            lettere += QChar(c);
        QString p;
        const int n = Tra(1, 12);
        for (int i = 0; i < n; ++i) {
            p += lettere.at(Tra(0, int(lettere.size())));
            lettere.remove(lettere.indexOf(p.back()), 1);
            if (Tra(0, 4) == 0)
                p += Delimitatore();
        }
        return p;
    }

    QString Stringa(const QString& password)
    {
        QStringList elementi;
        const bool odbc = Tra(0, 3) == 0;
        if (odbc)
            elementi << (Tra(0, 2) ? QStringLiteral("Driver=FreeTDS") : QStringLiteral("Driver={FreeTDS}"));
        else
            elementi << QStringLiteral("Provider=SQLOLEDB") << QStringLiteral("Data Source=srv");
        const int rumore = Tra(0, 6);
        for (int i = 0; i < rumore; ++i) {
            QString e = Elemento();
            // Now and then a piece is cut, as hand editing does (the password's
            // own key stays: without it there is no password to hide).
            if (Tra(0, 4) == 0 && e.size() > 2)
                e.remove(Tra(0, int(e.size())), Tra(1, 4));
            elementi << e;
        }
        elementi.insert(Tra(1, int(elementi.size()) + 1), ElementoPassword(password, odbc));
        QString s;
        for (const QString& e : elementi) {
            if (!s.isEmpty())
                s += Separatore();
            s += e;
        }
        if (Tra(0, 5) == 0)
            s = Spazi() + s + Spazi();
        return s;
    }

private:
    int Tra(int da, int a) { return a <= da ? da : int(m_r.bounded(da, a)); }

    QString Delimitatore()
    {
        static const char* d[] = {";", "\"", "'", "{", "}", "=", " ", "\"\"", "}}", "''", "\t"};
        return QString::fromLatin1(d[Tra(0, int(std::size(d)))]);
    }

    QString Spazi()
    {
        static const char16_t s[] = {u' ', u'\t', u'\u00A0'};
        return QString(Tra(0, 3), QChar(s[Tra(0, 3)]));
    }

    QString Separatore()
    {
        static const char* s[] = {";", ";", ";", ";;", " ; ", ";\t"};
        return QString::fromLatin1(s[Tra(0, int(std::size(s)))]);
    }

    QString Rumore()
    {
        QString v;
        const int n = Tra(0, 10);
        for (int i = 0; i < n; ++i)
            v += Tra(0, 3) ? QString(QChar(char16_t(u'a' + Tra(0, 26)))) : Delimitatore();
        return v;
    }

    QString Elemento()
    {
        static const char* chiavi[] = {"UID", "User ID", "DATABASE", "APP", "Server", "Initial Catalog",
                                       "X", "PW", "PWDX", "Pass word"};
        if (Tra(0, 10) == 0)
            return Rumore();   // no "=" at all
        const QString chiave = QString::fromLatin1(chiavi[Tra(0, int(std::size(chiavi)))]);
        QString valore = Rumore();
        switch (Tra(0, 5)) {
        case 0: valore = ValoreOleDb(valore); break;
        case 1: valore = ValoreOdbc(valore); break;
        case 2: valore = QLatin1Char('\'') + valore; break;   // a stray quote
        case 3: valore = QLatin1Char('{') + valore; break;    // a stray brace
        default: break;
        }
        return chiave + Spazi() + QLatin1Char('=') + Spazi() + valore;
    }

    QString ElementoPassword(const QString& password, bool odbc)
    {
        static const char* chiavi[] = {"PWD", "pwd", "Password", "PASSWORD", " PWD "};
        QString valore = password;
        switch (Tra(0, 5)) {
        case 0: valore = odbc ? ValoreOdbc(password) : ValoreOleDb(password); break;
        case 1: {
            QString doppio = password;
            valore = QLatin1Char('\'') + doppio.replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'');
            break;
        }
        case 2: valore = ValoreOdbc(password); break;
        case 3: valore = ValoreOleDb(password); break;
        default: break;   // as it is, whatever it holds
        }
        return QString::fromLatin1(chiavi[Tra(0, int(std::size(chiavi)))]) + Spazi() + QLatin1Char('=')
            + Spazi() + valore;
    }

    QRandomGenerator m_r;
};

bool ChiavePassword(const QString& k)
{
    return k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// The password as the translation reads it; false when it cannot read the string.
bool PasswordLetta(const QString& s, QString& password)
{
    password.clear();
    try {
        const QString t = s.trimmed();
        if (t.startsWith(QLatin1String("Driver"), Qt::CaseInsensitive)) {
            const ConnessioneClient c = TraduciStringaConnessione(t, QStringLiteral("/tmp"));
            password = c.segreti.value(0);
        } else {
            for (const auto& [chiave, valore] : CoppieOleDb(t))
                if (ChiavePassword(chiave))
                    password = valore;
        }
        return true;
    } catch (const Errore&) {
        return false;
    }
}

}   // namespace

int main(int argc, char** argv)
{
    const double secondi = argc > 1 ? std::atof(argv[1]) : 2.0;
    const quint32 seme = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10))
                                  : quint32(QRandomGenerator::system()->generate());
    Generatore g(seme);
    const auto fine = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondi);
    long prove = 0;
    while (std::chrono::steady_clock::now() < fine) {
        for (int i = 0; i < 256; ++i, ++prove) {
            const QString password = g.Password();
            const QString s = g.Stringa(password);
            const QString m = FormConfigurazione::MascheraPassword(s, Maschera);
            QString letta;
            const bool leggibile = PasswordLetta(s, letta);
            QString visti;
            for (QChar c : m)
                if (Segreto(c) && (!leggibile || letta.contains(c)))
                    visti += c;
            if (m.size() != s.size() || !visti.isEmpty()) {
                std::fprintf(stderr, "seme %u, prova %ld: password visibile \"%s\"\n  stringa:    %s\n"
                                     "  mascherata: %s\n",
                             seme, prove, visti.toUtf8().constData(),
                             s.toUtf8().constData(), m.toUtf8().constData());
                return 1;
            }
        }
    }
    std::printf("fuzz_maschera: %ld stringhe, seme %u, nessun carattere della password visibile\n", prove, seme);
    return 0;
}
