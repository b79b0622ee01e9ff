#include "core/codici_errore.h"
#include "core/stringa_connessione.h"
#include "core/driver_odbc.h"
#include "core/errore.h"
#include "core/sistema_operativo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Where the values of a string stand, as its reader finds them: [inizio, fine)
// of each value as written (quotes or braces included), in the order of the
// pairs, and where the element being read begins (the place of a fault).
struct Posizioni {
    QStringList chiavi;
    QList<QPair<qsizetype, qsizetype>> valori;
    qsizetype elemento = 0;
};

[[noreturn]] void Rifiuta(const QString& motivo)
{
    throw Errore(NumeroErrore::Connessione,
                 QStringLiteral("Stringa di connessione non valida: ") + motivo);
}

QString Valore(const QList<QPair<QString, QString>>& coppie, std::initializer_list<const char*> chiavi,
               bool* trovato = nullptr)
{
    // The last occurrence wins, as the OLE DB providers do.
    for (auto it = coppie.crbegin(); it != coppie.crend(); ++it)
        for (const char* k : chiavi)
            if (it->first.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
                if (trovato)
                    *trovato = true;
                return it->second;
            }
    if (trovato)
        *trovato = false;
    return {};
}

bool Vero(const QString& v)
{
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("sspi")
        || s == QLatin1String("1");
}

// Reads a value written between delimiters, starting just after the opening
// one at `i`; a doubled closing delimiter stands for itself. Leaves `i` after
// the closing delimiter; false when the text ends first.
bool LeggiDelimitato(const QString& s, qsizetype& i, QChar chiusura, QString& valore)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i] == chiusura) {
            if (i + 1 < n && s[i + 1] == chiusura) {
                valore += chiusura;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        valore += s[i++];
    }
    return false;
}

// The keys of an ODBC string (values in braces may hold ";"); only what the
// translation needs to know: the driver and the password.
QList<QPair<QString, QString>> CoppieOdbc(const QString& s, Posizioni* pos = nullptr)
{
    QList<QPair<QString, QString>> r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && (s[i] == QLatin1Char(';') || s[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        if (pos)
            pos->elemento = i;
        const qsizetype uguale = s.indexOf(QLatin1Char('='), i);
        const qsizetype pv = s.indexOf(QLatin1Char(';'), i);
        // An element without "=" would make this reader and the driver's see
        // different keys after it (and miss a password there).
        if (uguale < 0 || (pv >= 0 && pv < uguale))
            Rifiuta(QStringLiteral("un elemento non ha \"=\"."));
        const QString chiave = s.mid(i, uguale - i).trimmed();
        i = uguale + 1;
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        QString valore;
        qsizetype inizio = i;
        qsizetype dopo = i;
        if (i < n && s[i] == QLatin1Char('{')) {
            ++i;
            if (!LeggiDelimitato(s, i, QLatin1Char('}'), valore))
                Rifiuta(QStringLiteral("parentesi graffa non chiusa."));
            while (i < n && s[i] != QLatin1Char(';'))
                ++i;
            // FreeTDS 1.3 reads a braced value up to the first "};" (or the end):
            // where the password stands, that much of the text is it too.
            const qsizetype chiusaFreeTds = s.indexOf(QLatin1String("};"), inizio);
            dopo = std::max(i, chiusaFreeTds < 0 ? n : chiusaFreeTds + 1);
        } else {
            const qsizetype fine = s.indexOf(QLatin1Char(';'), i);
            i = fine < 0 ? n : fine;
            while (inizio < i && s[inizio].isSpace())
                ++inizio;
            dopo = i;
            while (dopo > inizio && s[dopo - 1].isSpace())
                --dopo;
            valore = s.mid(inizio, dopo - inizio);
        }
        r.append({chiave, valore});
        if (pos) {
            pos->chiavi.append(chiave);
            pos->valori.append({inizio, dopo});
        }
    }
    return r;
}

bool ProviderSqlServer(const QString& provider)
{
    QString p = provider.trimmed().toUpper();
    const qsizetype punto = p.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        p = p.left(punto);
    return p == QLatin1String("SQLOLEDB") || p.startsWith(QLatin1String("SQLNCLI"))
        || p.startsWith(QLatin1String("MSOLEDBSQL")) || p == QLatin1String("SQLSERVER");
}

bool NumeroPorta(const QString& s)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok && n > 0 && n <= 65535 && !s.startsWith(QLatin1Char('+'));
}

/// What a SQL Server string asks of encryption, in the words of Microsoft's
/// clients: Encrypt (yes/true/Mandatory, no/Optional, Strict),
/// TrustServerCertificate, and the OLE DB "Use Encryption for Data" and
/// "Trust Server Certificate".
struct Cifratura {
    bool richiesta = false;
    bool fidata = false;     // the server's certificate is taken unchecked
    bool rigorosa = false;   // Encrypt=Strict: TDS 8, TLS before the first packet
};

Cifratura CifraturaRichiesta(const QList<QPair<QString, QString>>& coppie)
{
    Cifratura c;
    const QString encrypt = Valore(coppie, {"Encrypt"}).trimmed().toLower();
    c.rigorosa = encrypt == QLatin1String("strict");
    c.richiesta = c.rigorosa || Vero(encrypt) || encrypt == QLatin1String("mandatory")
        || Vero(Valore(coppie, {"Use Encryption for Data"}));
    c.fidata = Vero(Valore(coppie, {"TrustServerCertificate", "Trust Server Certificate"}));
    return c;
}

void RifiutaRigorosa(ClientSqlServer client)
{
    throw Errore(NumeroErrore::Connessione,
                 QStringLiteral("La cifratura rigorosa (Encrypt=Strict, TDS 8 di SQL Server 2022) non è "
                                "disponibile con il client %1: sul server togliere «Force Strict "
                                "Encryption», e nella stringa indicare Encrypt=yes.")
                     .arg(client == ClientSqlServer::FreeTds ? QStringLiteral("FreeTDS 1.3")
                                                             : QLatin1Char('"') + NomeDriver(client)
                                  + QStringLiteral("\" (serve \"ODBC Driver 18 for SQL Server\")")));
}

/// A value written into an ODBC string for Microsoft's drivers: in braces when
/// it holds ";", "{", "}", "=" or blanks at its ends, a "}" inside doubled.
QString ValoreOdbcMicrosoft(const QString& valore)
{
    const bool serve = valore.contains(QLatin1Char(';')) || valore.contains(QLatin1Char('{'))
        || valore.contains(QLatin1Char('}')) || valore.contains(QLatin1Char('=')) || valore != valore.trimmed();
    if (!serve)
        return valore;
    QString r = valore;
    r.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + r + QLatin1Char('}');
}

// Microsoft's drivers read a port after a comma, go to 1433 for a server
// alone as the OLE DB providers did, and "}}" in braces as one "}".
ConnessioneClient SqlServerMicrosoft(ClientSqlServer client, const Cifratura& cifratura, const QString& server,
                                     const QString& porta, const QString& utente, const QString& password,
                                     const QString& database, const QString& applicazione)
{
    QString odbc = QStringLiteral("Driver={") + NomeDriver(client) + QStringLiteral("};Server=")
        + ValoreOdbcMicrosoft(porta.isEmpty() ? server : server + QLatin1Char(',') + porta);
    if (!utente.isEmpty())
        odbc += QStringLiteral(";UID=") + ValoreOdbcMicrosoft(utente);
    odbc += QStringLiteral(";PWD=") + ValoreOdbcMicrosoft(password);
    if (!database.isEmpty())
        odbc += QStringLiteral(";Database=") + ValoreOdbcMicrosoft(database);
    if (!applicazione.isEmpty())
        odbc += QStringLiteral(";APP=") + ValoreOdbcMicrosoft(applicazione);
    // Said always: Driver 18 encrypts unless told no, and the string's wish is
    // what the shop's provider did (no encryption unless asked).
    odbc += cifratura.rigorosa ? QStringLiteral(";Encrypt=strict")
        : cifratura.richiesta  ? QStringLiteral(";Encrypt=yes")
                               : QStringLiteral(";Encrypt=no");
    // The "SQL Server" driver of older Windows knows no TrustServerCertificate:
    // there the certificate is checked, which may refuse, never goes in the clear.
    if (cifratura.richiesta && cifratura.fidata && client != ClientSqlServer::SqlServer)
        odbc += QStringLiteral(";TrustServerCertificate=yes");
    odbc += QLatin1Char(';');   // see Odbc() below: the NUL QODBC adds

    ConnessioneClient c;
    c.driver = QStringLiteral("QODBC");
    c.nomeDatabase = odbc;
    c.tipo = Dialetto::Tipo::SqlServer;
    c.cifrata = cifratura.richiesta;
    if (!password.isEmpty())
        c.segreti << password << ValoreOdbcMicrosoft(password);
    return c;
}

ConnessioneClient SqlServer(const QList<QPair<QString, QString>>& coppie, ClientSqlServer client)
{
    const Cifratura cifratura = CifraturaRichiesta(coppie);
    if (cifratura.rigorosa && client != ClientSqlServer::Odbc18)
        RifiutaRigorosa(client);
    bool integrata = false;
    const QString sicurezza = Valore(coppie, {"Integrated Security"}, &integrata);
    bool fidata = false;
    const QString trusted = Valore(coppie, {"Trusted_Connection"}, &fidata);
    if ((integrata && Vero(sicurezza)) || (fidata && Vero(trusted)))
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("L'autenticazione integrata di Windows (Integrated Security, "
                                    "Trusted_Connection) non è disponibile: indicare UID e PWD "
                                    "di un utente SQL Server."));

    QString server = Valore(coppie, {"Data Source", "Server", "Address", "Addr", "Network Address"}).trimmed();
    if (server.isEmpty())
        Rifiuta(QStringLiteral("manca il server (Data Source)."));
    const bool tcp = server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive);
    if (tcp)
        server = server.mid(4).trimmed();
    else if (server.contains(QLatin1Char(':')) && !server.startsWith(QLatin1Char('[')))
        Rifiuta(QStringLiteral("è disponibile solo il protocollo TCP (tcp:server)."));

    QString porta;
    const qsizetype virgola = server.indexOf(QLatin1Char(','));
    if (virgola >= 0) {
        porta = server.mid(virgola + 1).trimmed();
        server = server.left(virgola).trimmed();
        if (!NumeroPorta(porta))
            Rifiuta(QStringLiteral("porta del server non valida."));
    }
    QString istanza;
    const qsizetype barra = server.indexOf(QLatin1Char('\\'));
    if (barra >= 0) {
        istanza = server.mid(barra + 1).trimmed();
        server = server.left(barra).trimmed();
        if (istanza.isEmpty())
            Rifiuta(QStringLiteral("nome dell'istanza mancante dopo \"\\\"."));
    }
    if (server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || server == QLatin1String(".") || server.compare(QLatin1String("(localdb)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("127.0.0.1");
    if (server.isEmpty())
        Rifiuta(QStringLiteral("manca il server (Data Source)."));
    // A port given names the instance already: the instance is then only a label.
    if (!istanza.isEmpty() && porta.isEmpty())
        server += QLatin1Char('\\') + istanza;

    const QString utente = Valore(coppie, {"User ID", "UID", "User"});
    const QString password = Valore(coppie, {"Password", "PWD"});
    const QString database = Valore(coppie, {"Initial Catalog", "Database"});
    const QString applicazione = Valore(coppie, {"Application Name", "APP"});
    if (client != ClientSqlServer::FreeTds)
        return SqlServerMicrosoft(client, cifratura, (tcp ? QStringLiteral("tcp:") : QString()) + server, porta,
                                  utente, password, database, applicazione);

    // A SQL Server client goes to 1433 when neither a port nor an instance is
    // named; FreeTDS has no port of its own then.
    if (porta.isEmpty() && istanza.isEmpty())
        porta = QStringLiteral("1433");
    const std::pair<const char*, const QString*> valori[] = {
        {"il nome del server", &server}, {"il nome utente (UID)", &utente}, {"la password (PWD)", &password}, {"il nome del database", &database}, {"il nome dell'applicazione", &applicazione}};
    for (const auto& [nome, valore] : valori)
        if (!ValoreOdbcLeggibile(*valore))
            Rifiuta(QStringLiteral("%1 contiene \"};\", che il client ODBC (FreeTDS) non sa leggere: "
                                   "sceglierne uno senza.")
                        .arg(QLatin1String(nome)));

    QString odbc = QStringLiteral("Driver=FreeTDS;Server=") + ValoreOdbc(server);
    if (!porta.isEmpty())
        odbc += QStringLiteral(";Port=") + porta;
    odbc += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    // require: never in the clear once encryption was asked (request would fall back)
    if (cifratura.richiesta)
        odbc += QStringLiteral(";Encryption=require");
    if (!utente.isEmpty())
        odbc += QStringLiteral(";UID=") + ValoreOdbc(utente);
    odbc += QStringLiteral(";PWD=") + ValoreOdbc(password);
    if (!database.isEmpty())
        odbc += QStringLiteral(";Database=") + ValoreOdbc(database);
    if (!applicazione.isEmpty())
        odbc += QStringLiteral(";APP=") + ValoreOdbc(applicazione);
    odbc += QLatin1Char(';');   // see Odbc() below: the NUL QODBC adds

    ConnessioneClient c;
    c.driver = QStringLiteral("QODBC");
    c.nomeDatabase = odbc;
    c.tipo = Dialetto::Tipo::SqlServer;
    c.cifrata = cifratura.richiesta;
    c.verificaCertificato = cifratura.richiesta && !cifratura.fidata;
    if (!password.isEmpty())
        c.segreti << password << ValoreOdbc(password);
    return c;
}

ConnessioneClient Odbc(const QString& stringa)
{
    const auto coppie = CoppieOdbc(stringa);
    const QString driver = Valore(coppie, {"Driver"});
    ConnessioneClient c;
    c.driver = QStringLiteral("QODBC");
    // Qt's QODBC hands the string on with its terminating NUL counted in the
    // length: after a closing ";" the NUL ends the string where FreeTDS reads it,
    // instead of landing inside the last value.
    c.nomeDatabase = stringa.endsWith(QLatin1Char(';')) ? stringa : stringa + QLatin1Char(';');
    c.tipo = driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ? Dialetto::Tipo::Sqlite
                                                                           : Dialetto::Tipo::SqlServer;
    if (c.tipo == Dialetto::Tipo::SqlServer) {
        // FreeTDS 1.3 knows Encryption only, and drops Microsoft's Encrypt unread
        bool detta = false;
        const QString encryption = Valore(coppie, {"Encryption"}, &detta).trimmed().toLower();
        const Cifratura cifratura = CifraturaRichiesta(coppie);
        if (cifratura.rigorosa && driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
            RifiutaRigorosa(ClientSqlServer::FreeTds);
        if (cifratura.richiesta && !detta)
            c.nomeDatabase += QStringLiteral("Encryption=require;");
        c.cifrata = cifratura.richiesta || encryption == QLatin1String("require");
        c.verificaCertificato = c.cifrata && !cifratura.fidata;
    }
    const QString password = Valore(coppie, {"PWD", "Password"});
    if (!password.isEmpty())
        c.segreti << password << ValoreOdbc(password);
    return c;
}

}   // namespace

namespace {

QList<QPair<QString, QString>> LeggiOleDb(const QString& s, Posizioni* pos)
{
    QList<QPair<QString, QString>> r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    int elemento = 0;
    while (i < n) {
        while (i < n && (s[i] == QLatin1Char(';') || s[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        ++elemento;
        if (pos)
            pos->elemento = i;
        qsizetype uguale = s.indexOf(QLatin1Char('='), i);
        const qsizetype pv = s.indexOf(QLatin1Char(';'), i);
        if (uguale < 0 || (pv >= 0 && pv < uguale))
            Rifiuta(QStringLiteral("l'elemento %1 non ha la forma chiave=valore.").arg(elemento));
        const QString chiave = s.mid(i, uguale - i).trimmed();
        if (chiave.isEmpty())
            Rifiuta(QStringLiteral("l'elemento %1 non ha una chiave.").arg(elemento));
        i = uguale + 1;
        while (i < n && s[i].isSpace() && s[i] != QLatin1Char(';'))
            ++i;
        QString valore;
        qsizetype inizio = i;
        qsizetype dopo = i;
        if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
            const QChar apice = s[i++];
            if (!LeggiDelimitato(s, i, apice, valore))
                Rifiuta(QStringLiteral("virgolette non chiuse nell'elemento %1.").arg(elemento));
            dopo = i;
            while (i < n && s[i].isSpace())
                ++i;
            if (i < n && s[i] != QLatin1Char(';'))
                Rifiuta(QStringLiteral("testo dopo le virgolette nell'elemento %1.").arg(elemento));
        } else {
            i = pv < 0 ? n : pv;
            dopo = i;
            while (dopo > inizio && s[dopo - 1].isSpace())
                --dopo;
            valore = s.mid(inizio, dopo - inizio);
        }
        r.append({chiave, valore});
        if (pos) {
            pos->chiavi.append(chiave);
            pos->valori.append({inizio, dopo});
        }
    }
    return r;
}

// An ODBC string goes to the driver manager as it is; anything else is read as OLE DB.
bool StringaOdbc(const QString& stringa)
{
    if (!stringa.startsWith(QLatin1String("Driver"), Qt::CaseInsensitive))
        return false;
    const qsizetype uguale = stringa.indexOf(QLatin1Char('='));
    return uguale > 0
        && stringa.left(uguale).trimmed().compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0;
}

bool ChiavePassword(const QString& chiave)
{
    return chiave.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || chiave.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

}   // namespace

QList<QPair<QString, QString>> CoppieOleDb(const QString& s) { return LeggiOleDb(s, nullptr); }

QList<QPair<qsizetype, qsizetype>> PosizioniPassword(const QString& stringa, qsizetype* certe)
{
    // Read as the translation reads it: the same reader on the same trimmed text.
    qsizetype spostamento = 0;
    while (spostamento < stringa.size() && stringa[spostamento].isSpace())
        ++spostamento;
    const QString testo = stringa.trimmed();
    Posizioni pos;
    bool letta = true;
    try {
        if (StringaOdbc(testo))
            CoppieOdbc(testo, &pos);
        else
            LeggiOleDb(testo, &pos);
    } catch (const Errore&) {
        letta = false;
    }
    QList<QPair<qsizetype, qsizetype>> r;
    for (qsizetype k = 0; k < pos.valori.size(); ++k)
        if (ChiavePassword(pos.chiavi[k]) && pos.valori[k].second > pos.valori[k].first)
            r.append({pos.valori[k].first + spostamento, pos.valori[k].second + spostamento});
    if (certe)
        *certe = r.size();
    if (!letta) {
        // The translation refuses a string it cannot read, so it finds no password
        // in it; yet one may stand in it: everything after the first "PWD=" or
        // "Password=" (any letter case, blanks before "=") is hidden.
        qsizetype da = -1;
        for (const char* parola : {"PWD", "Password"}) {
            const QLatin1String p(parola);
            for (qsizetype k = testo.indexOf(p, 0, Qt::CaseInsensitive); k >= 0;
                 k = testo.indexOf(p, k + 1, Qt::CaseInsensitive)) {
                qsizetype j = k + p.size();
                while (j < testo.size() && testo[j].isSpace())
                    ++j;
                if (j < testo.size() && testo[j] == QLatin1Char('=')) {
                    if (da < 0 || j + 1 < da)
                        da = j + 1;
                    break;
                }
            }
        }
        if (da >= 0 && da < testo.size())
            r.append({da + spostamento, testo.size() + spostamento});
    }
    return r;
}

QString ValoreOleDb(const QString& valore)
{
    // Braces too: the same value travels to ODBC in braces, and a reader of
    // either form then sees it as one value.
    const bool serve = valore.contains(QLatin1Char(';')) || valore.contains(QLatin1Char('"'))
        || valore.contains(QLatin1Char('\'')) || valore.contains(QLatin1Char('{'))
        || valore.contains(QLatin1Char('}')) || valore != valore.trimmed();
    if (!serve)
        return valore;
    QString r = valore;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString ValoreOdbc(const QString& valore)
{
    const bool serve = valore.contains(QLatin1Char(';')) || valore.contains(QLatin1Char('{'))
        || valore.contains(QLatin1Char('}')) || valore != valore.trimmed();
    if (!serve)
        return valore;
    // FreeTDS 1.3 reads a braced value as it is, up to the first "};": a "}"
    // doubled would reach the server doubled.
    return QLatin1Char('{') + valore + QLatin1Char('}');
}

bool ValoreOdbcLeggibile(const QString& valore)
{
    return !valore.contains(QLatin1String("};"));
}

QString NascondiSegreti(QString testo, const QStringList& segreti)
{
    QStringList ordinati = segreti;
    std::sort(ordinati.begin(), ordinati.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& s : ordinati)
        if (!s.isEmpty())
            testo.replace(s, QStringLiteral("****"));
    return testo;
}

namespace {
ConnessioneClient Traduci(const QString& stringa, const QString& cartella, const ClientSqlServer* client);
}

QString NomeDriver(ClientSqlServer client)
{
    switch (client) {
    case ClientSqlServer::FreeTds: return QStringLiteral("FreeTDS");
    case ClientSqlServer::Odbc18: return QStringLiteral("ODBC Driver 18 for SQL Server");
    case ClientSqlServer::Odbc17: return QStringLiteral("ODBC Driver 17 for SQL Server");
    case ClientSqlServer::SqlServer: return QStringLiteral("SQL Server");
    }
    return {};
}

ClientSqlServer SceltaClientSqlServer(const QStringList& installati)
{
    // FreeTDS only where not even "SQL Server" is registered, which a real
    // Windows always has (under Wine, FreeTDS registered under its own name)
    for (ClientSqlServer c : {ClientSqlServer::Odbc18, ClientSqlServer::Odbc17, ClientSqlServer::SqlServer,
                              ClientSqlServer::FreeTds})
        for (const QString& nome : installati)
            if (nome.trimmed().compare(NomeDriver(c), Qt::CaseInsensitive) == 0)
                return c;
    return ClientSqlServer::SqlServer;
}

ClientSqlServer ClientSqlServerDelSistema()
{
    static const ClientSqlServer client = [] {
        if (!SistemaOperativo::ClientSqlServerMicrosoft())
            return ClientSqlServer::FreeTds;
        QStringList nomi;
        for (const DriverOdbc& d : DriverOdbcInstallati())
            nomi << d.nome;
        return SceltaClientSqlServer(nomi);
    }();
    return client;
}

ConnessioneClient TraduciStringaConnessione(const QString& stringa, const QString& cartella)
{
    return Traduci(stringa, cartella, nullptr);
}

ConnessioneClient TraduciStringaConnessione(const QString& stringa, const QString& cartella, ClientSqlServer client)
{
    return Traduci(stringa, cartella, &client);
}

namespace {

// `client` null: this machine's, asked only for a SQL Server string.
ConnessioneClient Traduci(const QString& stringaData, const QString& cartella, const ClientSqlServer* client)
{
    const QString stringa = stringaData.trimmed();
    if (stringa.isEmpty())
        Rifiuta(QStringLiteral("è vuota."));

    if (StringaOdbc(stringa))
        return Odbc(stringa);

    const auto coppie = CoppieOleDb(stringa);
    bool conProvider = false;
    const QString provider = Valore(coppie, {"Provider"}, &conProvider).trimmed();
    if (!conProvider || provider.isEmpty())
        Rifiuta(QStringLiteral("manca il Provider (per esempio Provider=SQLOLEDB)."));

    if (ProviderSqlServer(provider))
        return SqlServer(coppie, client ? *client : ClientSqlServerDelSistema());

    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0
        || provider.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0) {
        const QString file = Valore(coppie, {"Data Source", "Database"}).trimmed();
        if (file.isEmpty())
            Rifiuta(QStringLiteral("manca il file del database (Data Source)."));
        ConnessioneClient c;
        c.driver = QStringLiteral("QSQLITE");
        c.nomeDatabase = QFileInfo(file).isAbsolute() ? QDir::cleanPath(file)
                                                      : QDir(cartella).absoluteFilePath(file);
        c.tipo = Dialetto::Tipo::Sqlite;
        return c;
    }

    throw Errore(NumeroErrore::Connessione,
                 QStringLiteral("Provider \"%1\" non supportato: usare SQLOLEDB (SQL Server), "
                                "SQLite oppure una stringa ODBC (Driver=...).")
                     .arg(provider));
}

}   // namespace

void CancellaSegreto(QString& s)
{
    // a shared block is left to its other owners; ours is the last copy
    if (s.isDetached() && !s.isEmpty())
        std::fill_n(const_cast<QChar*>(s.constData()), s.size(), QChar(u'\0'));
    s.clear();
}

QString IdentitaDatabase(const QString& stringa, const QString& cartella)
{
    ConnessioneClient c;
    try {
        // the database is the same whichever driver reaches it: read as FreeTDS's string
        c = TraduciStringaConnessione(stringa, cartella, ClientSqlServer::FreeTds);
    } catch (const Errore&) {
        return {};
    }
    const auto file = [](QString f) {
        f = QDir::cleanPath(f);
#ifdef Q_OS_WIN
        f = f.toLower();   // the same file whatever the case of its path
#endif
        return QStringLiteral("sqlite:") + f;
    };
    if (c.driver == QLatin1String("QSQLITE"))
        return file(QFileInfo(c.nomeDatabase).absoluteFilePath());
    const auto coppie = CoppieOdbc(c.nomeDatabase);
    CancellaSegreto(c.nomeDatabase);
    const QString database = Valore(coppie, {"Database"}).trimmed();
    if (c.tipo == Dialetto::Tipo::Sqlite)
        return file(QFileInfo(database).isAbsolute() ? database : QDir(cartella).absoluteFilePath(database));
    QString server = Valore(coppie, {"Server", "Servername", "Address"}).trimmed().toLower();
    if (server.startsWith(QLatin1String("tcp:")))
        server = server.mid(4).trimmed();
    if (server == QLatin1String("(local)") || server == QLatin1String(".") || server == QLatin1String("localhost"))
        server = QStringLiteral("127.0.0.1");
    bool numero = false;
    const int porta = Valore(coppie, {"Port"}).trimmed().toInt(&numero);
    if (numero && !server.contains(QLatin1Char(',')))
        server += QLatin1Char(',') + QString::number(porta);
    // database names are told apart without case on SQL Server
    return QStringLiteral("sqlserver:") + server + QLatin1Char('/') + database.toLower();
}
