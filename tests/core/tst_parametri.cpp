/*
 * Checks that Parametri stores keys and values in term.ini line by line, scrambled, and that the
 * sensitive ones are sealed as well. Each test starts with a fresh test platform, drives Parametri
 * through Scrivi and Leggi, then compares the raw bytes of the file and the error reports
 * collected in a list. Some tests first place a prepared file, or a folder that blocks the path,
 * to reach old formats and failures. Failed reads give empty text and failed writes give false, so
 * the list is what tells a failure from an absent key.
 */
#include "core/codici_errore.h"
#include "core/file_testo.h"
#include "core/parametri.h"
#include "core/protezione.h"
#include "core/rapporto_errore.h"
#include "core/segnalatore.h"
#include "core/sistema_operativo.h"
#include "support/piattaforma_prova.h"
#include "support/supporto.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A term.ini made of these logical lines (Windows-1252 bytes), each with CR LF.
QByteArray File(const QList<QByteArray>& righe)
{
    // The CR LF is added after Scrambla, so line ends stand unscrambled in the file and can be
    // found before a line is decoded.
    QByteArray f;
    for (const QByteArray& r : righe)
        f += Scrambla(r) + "\r\n";
    return f;
}

void Scrivi(const QString& percorso, const QByteArray& dati)
{
    // The file object closes at the end of this function, which flushes the data before the test
    // reads the file.
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dati);
}

// Gives 254 bytes, one of each code but CR and LF, which cannot stand in a stored value.
QByteArray TuttiICodici()
{
    QByteArray b;
    for (int c = 0; c < 256; ++c)
        if (c != '\r' && c != '\n')
            b += char(c);
    return b;
}

}   // namespace

// Members are destroyed in reverse order, so the Parametri object goes before the reporter, the
// list and the platform it was built with.
class TstParametri : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void scrambleRitorna();
    void scrambleNonCreaFineRiga();
    void tuttiICodiciNelFile();
    void fileByteEsatti();
    void lettura_data();
    void lettura();
    void letturaCreaFileVuoto();
    void riscritturaTieneLeAltreRighe();
    void chiaveNuovaInFondo();
    void carattereFuoriCodifica();
    void riscritturaFallitaNonPerdeIlFile();
    void letturaFallitaSegnala();
    void chiaviProtette();
    void protettaVecchiaInChiaro();
    void protettaIlleggibile_data();
    void protettaIlleggibile();

private:
    std::unique_ptr<PiattaformaProva> p;
    QList<RapportoErrore> errori;
    // The lambda holds this and appends to errori, so reports from any Parametri given this
    // reporter, including a second one made inside a test, land in the same list.
    SegnalatoreFunzione segnalatore{[this](const RapportoErrore& r) { errori << r; }};
    std::unique_ptr<Parametri> m;
    QByteArray term() const { return p->Leggi(QStringLiteral("term.ini")); }
};

// Qt Test calls this before each test function and each table row, so no file or report carries
// over. The old Parametri is released first, since it was built on the platform that the next step
// destroys.
void TstParametri::init()
{
    errori.clear();
    m.reset();
    p = std::make_unique<PiattaformaProva>();
    m = std::make_unique<Parametri>(*p, segnalatore);
}

void TstParametri::scrambleRitorna()
{
    // The 254 codes plus CR and LF make 256, so every byte must map to exactly one character,
    // including those Windows-1252 leaves undefined.
    const QString tutti = DaCp1252(TuttiICodici() + "\r\n");
    QCOMPARE(tutti.size(), 256);
    QCOMPARE(DecodificaRiga(CodificaRiga(tutti)), tutti);
    // The text form and the byte form of the scrambling must agree, as the program uses one and
    // these tests build files with the other.
    QCOMPARE(InCp1252(CodificaRiga(tutti)), Scrambla(InCp1252(tutti)));
    QCOMPARE(CodificaRiga(QStringLiteral("\"A=b\"")), QStringLiteral("%D@e%"));
    QCOMPARE(CodificaRiga(QString()), QString());
}

void TstParametri::scrambleNonCreaFineRiga()
{
    // only BEL and LF become line-end codes, and LF never stands in a value:
    // the pair CR LF can never appear inside a stored line.
    for (int c = 0; c < 256; ++c) {
        const QByteArray s = InCp1252(CodificaRiga(DaCp1252(QByteArray(1, char(c)))));
        QCOMPARE(s.size(), 1);
        if (s[0] == '\r' || s[0] == '\n')
            QVERIFY2(c == 7 || c == 10, qPrintable(QString::number(c)));
    }
}

void TstParametri::tuttiICodiciNelFile()
{
    // The value contains BEL, whose stored form is a lone LF, so this read works only if lines are
    // split at the CR LF pair and not at LF alone.
    const QString valore = DaCp1252(TuttiICodici());
    QVERIFY(m->Scrivi(QStringLiteral("Tutti"), valore));
    QCOMPARE(term(), File({"TUTTI=" + TuttiICodici()}));
    QCOMPARE(m->Leggi(QStringLiteral("tutti")), valore);
    // and again after a rewrite of another key and of this one
    QVERIFY(m->Scrivi(QStringLiteral("Altra"), QStringLiteral("x")));
    QVERIFY(m->Scrivi(QStringLiteral("TUTTI"), valore));
    QCOMPARE(m->Leggi(QStringLiteral("Tutti")), valore);
    QVERIFY(errori.isEmpty());
}

void TstParametri::fileByteEsatti()
{
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipaleServer"), QStringLiteral("SRV\\SQL")));
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipaleDatabase"), QString()));
    // The expected bytes are spelled out instead of built with File: a change in Scrambla would
    // alter both sides of the other comparisons, but not this one. An empty value still gets its
    // line, with key and equals sign.
    QCOMPARE(term(), QByteArray("VWUFRQQSULQFLSDOHVHUYHU@VUY_VTO\r\n"
                                "VWUFRQQSULQFLSDOHGDWDEDVH@\r\n"));
    // A rewrite goes through termTemp.ini, which must be gone once it succeeds.
    QVERIFY(!QFile::exists(p->Percorso(QStringLiteral("termTemp.ini"))));
}

void TstParametri::lettura_data()
{
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("maiuscole diverse") << "StrConnPrincipaleServer"
                                       << "Srv1";
    QTest::newRow("spazi intorno alla chiave") << "  strconnprincipaleserver "
                                               << "Srv1";
    // The whole key must match; being the start of a longer key in the file is not enough.
    QTest::newRow("prefisso non basta") << "StrConnPrincipale"
                                        << "";
    // Blanks are trimmed from the key asked for, not from the key in the file: a line starting
    // with a blank, or with one before the equals sign, is not found.
    QTest::newRow("riga con spazio iniziale") << "StrConnPrincipaleUtente"
                                              << "";
    QTest::newRow("spazio prima di =") << "StrConnPrincipaleDatabase"
                                       << "";
    // The first equals sign ends the key and the rest belong to the value, so "FORMULA=a=b=c"
    // gives "a=b=c".
    QTest::newRow("valore con =") << "Formula"
                                  << "a=b=c";
    QTest::newRow("solo chiave e =") << "Vuoto"
                                     << "";
    QTest::newRow("chiave mancante") << "Manca"
                                     << "";
    QTest::newRow("doppia: la prima") << "Doppia"
                                      << "uno";
    QTest::newRow("spazi nel valore restano") << "Spazi"
                                              << "  x y  ";
    QTest::newRow("virgolette") << "Virgolette"
                                << "\"Provider=SQLOLEDB\"";
    QTest::newRow("riga finale senza a capo") << "Ultima"
                                              << "fine";
}

void TstParametri::lettura()
{
    QFETCH(QString, chiave);
    QFETCH(QString, atteso);
    Scrivi(p->Percorso(QStringLiteral("term.ini")),
           File({"strconnprincipaleserver=Srv1", " StrConnPrincipaleUtente=u", "StrConnPrincipaleDatabase =d",
                 "FORMULA=a=b=c", "", "VUOTO=", "DOPPIA=uno", "Doppia=due", "SPAZI=  x y  ",
                 "VIRGOLETTE=\"Provider=SQLOLEDB\""})
               + Scrambla("ULTIMA=fine"));
    // Reading must leave the file as it was, even with duplicate keys, odd blanks and a last line
    // without its line end.
    const QByteArray prima = term();
    QCOMPARE(m->Leggi(chiave), atteso);
    QCOMPARE(term(), prima);
    QVERIFY(errori.isEmpty());
}

// With no term.ini, a read creates it empty and returns empty text without a report, so a first
// start is not an error.
void TstParametri::letturaCreaFileVuoto()
{
    QVERIFY(!QFile::exists(p->Percorso(QStringLiteral("term.ini"))));
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), QString());
    QVERIFY(QFile::exists(p->Percorso(QStringLiteral("term.ini"))));
    QCOMPARE(term(), QByteArray());
    QVERIFY(errori.isEmpty());
}

void TstParametri::riscritturaTieneLeAltreRighe()
{
    // These lines must survive byte for byte. " SPAZIO=1" and "DOPPIA =no" resemble parameters but
    // their blanks keep them from matching, and the last one carries bytes above 127.
    const QList<QByteArray> altre = {"PRIMA=\"a\" 'b'", "", " SPAZIO=1", "DOPPIA =no", "ALTRA=\xe0\x80"};
    Scrivi(p->Percorso(QStringLiteral("term.ini")),
           File({altre[0], "doppia=1", altre[1], altre[2], "Doppia=2", altre[3], altre[4]}));
    // Repeating the write shows that the file neither grows nor drifts. Both lines with the key
    // are replaced in place, the key turns to capitals and the blanks around the value go: "
    // nuovo 0  " is stored as "nuovo 0".
    for (int volta = 0; volta < 5; ++volta) {
        QVERIFY(m->Scrivi(QStringLiteral("Doppia"), QStringLiteral("  nuovo %1  ").arg(volta)));
        const QByteArray n = "DOPPIA=nuovo " + QByteArray::number(volta);
        QCOMPARE(term(), File({altre[0], n, altre[1], altre[2], n, altre[3], altre[4]}));
    }
    QCOMPARE(m->Leggi(QStringLiteral("doppia")), QStringLiteral("nuovo 4"));
    QVERIFY(!QFile::exists(p->Percorso(QStringLiteral("termTemp.ini"))));
    QVERIFY(errori.isEmpty());
}

void TstParametri::chiaveNuovaInFondo()
{
    // the old last line had lost its line end: the new line must not be glued to it
    Scrivi(p->Percorso(QStringLiteral("term.ini")), File({"A=1"}) + Scrambla("B=2"));
    // The key is trimmed and put in capitals before it is stored, so " Nuova " becomes NUOVA.
    QVERIFY(m->Scrivi(QStringLiteral(" Nuova "), QStringLiteral("3")));
    QCOMPARE(term(), File({"A=1", "B=2", "NUOVA=3"}));
    QCOMPARE(m->Leggi(QStringLiteral("B")), QStringLiteral("2"));
}

void TstParametri::carattereFuoriCodifica()
{
    QVERIFY(m->Scrivi(QStringLiteral("Nome"), QStringLiteral("Caff\u00e8 \u20ac \u0101 \U0001F600")));
    // Characters outside Windows-1252 become one question mark each. The last one takes two UTF-16
    // units in a QString but must still give a single mark.
    QCOMPARE(term(), File({"NOME=Caff\xe8 \x80 ? ?"}));
    QCOMPARE(m->Leggi(QStringLiteral("Nome")), QStringLiteral("Caff\u00e8 \u20ac ? ?"));
}

void TstParametri::riscritturaFallitaNonPerdeIlFile()
{
    QVERIFY(m->Scrivi(QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(m->Scrivi(QStringLiteral("B"), QStringLiteral("2")));
    const QByteArray prima = term();
    // termTemp.ini cannot be written: a folder of that name stands in the way
    QVERIFY(QDir(p->CartellaProgramma()).mkdir(QStringLiteral("termTemp.ini")));
    // The first write would replace a line and the second would add one; both must fail with a
    // report each and leave term.ini untouched, because it is replaced only after the temporary
    // file is written.
    QCOMPARE(m->Scrivi(QStringLiteral("A"), QStringLiteral("nuovo")), false);
    QCOMPARE(m->Scrivi(QStringLiteral("C"), QStringLiteral("3")), false);
    QCOMPARE(term(), prima);
    QCOMPARE(errori.size(), 2);
    QCOMPARE(errori[0].numero, NumeroErrore::File);
    QVERIFY(errori[0].descrizione.endsWith(QLatin1String(" (ScriviParametro) ")));
    QVERIFY(errori[0].descrizione.contains(QLatin1String("termTemp.ini")));
    QCOMPARE(m->Leggi(QStringLiteral("A")), QStringLiteral("1"));
}

void TstParametri::letturaFallitaSegnala()
{
    // A folder named term.ini makes the path exist but not open as a file, which separates a real
    // read failure from a file that is not there yet.
    QVERIFY(QDir(p->CartellaProgramma()).mkdir(QStringLiteral("term.ini")));
    QCOMPARE(m->Leggi(QStringLiteral("A")), QString());
    QCOMPARE(errori.size(), 1);
    QCOMPARE(errori[0].numero, NumeroErrore::File);
    QCOMPARE(errori[0].linea, short(0));
    QVERIFY(errori[0].descrizione.endsWith(QLatin1String(" (LeggiParametro) ")));
    QCOMPARE(m->Scrivi(QStringLiteral("A"), QStringLiteral("1")), false);
    // The failed write adds a second report, and the ending of each description names the
    // operation that failed.
    QVERIFY(errori[1].descrizione.endsWith(QLatin1String(" (ScriviParametro) ")));
}

void TstParametri::chiaviProtette()
{
    const QString stringa = QStringLiteral("Provider=SQLOLEDB;Data Source=srv;UID=sa;PWD=Segr\u00e8to;DATABASE=db");
    // The two leading blanks are trimmed before sealing, so the value read back below equals the
    // string without them.
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipale"), QStringLiteral("  ") + stringa));
    QVERIFY(m->Scrivi(QStringLiteral("strconnprincipalepassword"), QStringLiteral("Segr\u00e8to")));
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipaleUtente"), QStringLiteral("sa")));
    // The same key as two lines above in other letter case: it replaces that line, which is why
    // the file holds three lines and not four.
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipalePassword"), QStringLiteral("Segr\u00e8to")));

    const QByteArray f = term();
    const QList<QByteArray> righe = f.split('\n');
    QCOMPARE(righe.size(), 4);   // three lines and what follows the last LF
    // Splitting at LF leaves the CR at the end of each line; chopped(1) takes it off before
    // unscrambling.
    const QByteArray r1 = Descrambla(righe[0].chopped(1));
    const QByteArray r2 = Descrambla(righe[1].chopped(1));
    const QByteArray prefisso = Protezione::PrefissoPiattaforma().toLatin1();
    QVERIFY(r1.startsWith("STRCONNPRINCIPALE=" + prefisso));
    QVERIFY(r2.startsWith("STRCONNPRINCIPALEPASSWORD=" + prefisso));
    // The user name is not among the protected keys and stays readable after unscrambling.
    QCOMPARE(Descrambla(righe[2].chopped(1)), QByteArray("STRCONNPRINCIPALEUTENTE=sa"));
    for (const QByteArray& r : {r1, r2}) {
        QVERIFY(!r.contains("Segr"));
        // The sealed text must be printable ASCII. It then passes through Windows-1252 unchanged
        // and its scrambled form cannot contain a line end.
        for (char c : r)
            QVERIFY(uchar(c) >= 0x20 && uchar(c) < 0x7f);
    }
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), stringa);
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipalePassword")), QStringLiteral("Segr\u00e8to"));

    // the key: one file, only the user may read it (where the system keeps none)
    const QString chiave = QDir(p->CartellaChiaveUtente()).filePath(QStringLiteral("chiave-parametri"));
    if (!SistemaOperativo::ProtezioneDelSistema()) {
        QCOMPARE(QFileInfo(chiave).size(), 32);
        // Qt may report the current user's rights apart from the owner's, so the user flags are
        // masked out. Only owner read and write may remain; a group or other bit fails the
        // comparison.
        QCOMPARE(QFile::permissions(chiave) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QVERIFY(!QFileInfo::exists(chiave));
    }

    // two protections of the same text differ (random nonce), both open
    const Protezione prot(p->CartellaChiaveUtente());
    QVERIFY(prot.Proteggi(QStringLiteral("x")) != prot.Proteggi(QStringLiteral("x")));

    // an empty value is stored empty
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipalePassword"), QStringLiteral("  ")));
    // Blanks trim down to nothing, and nothing is sealed: the line ends at the equals sign with no
    // prefix, and it keeps its place as the second line.
    QCOMPARE(term().split('\n').at(1), Scrambla("STRCONNPRINCIPALEPASSWORD=") + "\r");
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipalePassword")), QString());
    QVERIFY(errori.isEmpty());
}

void TstParametri::protettaVecchiaInChiaro()
{
    // Values without the protection prefix are read as they stand, so a file written before
    // sealing still works. Reading does not convert them; only the next write does.
    const QByteArray vecchia = "Provider=SQLOLEDB;Data Source=srv;UID=sa;PWD=pw;DATABASE=db";
    Scrivi(p->Percorso(QStringLiteral("term.ini")), File({"STRCONNPRINCIPALE=" + vecchia, "STRCONNPRINCIPALEPASSWORD=pw"}));
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), QString::fromLatin1(vecchia));
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipalePassword")), QStringLiteral("pw"));
    // written again, it takes the protected form
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipale"), QString::fromLatin1(vecchia)));
    // The password line written at the start is still in clear text here, but it does not contain
    // "PWD=pw", so this looks only at the connection string.
    QVERIFY(!Descrambla(term()).contains("PWD=pw"));
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), QString::fromLatin1(vecchia));
}

void TstParametri::protettaIlleggibile_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("chiave sparita") << "sparita";
    QTest::newRow("chiave di un altro utente") << "altra";
    QTest::newRow("file della chiave rovinato") << "rovinata";
    QTest::newRow("valore rovinato") << "valore";
    QTest::newRow("protetto sull'altra piattaforma") << "piattaforma";
}

void TstParametri::protettaIlleggibile()
{
    QFETCH(QString, caso);
    QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipale"), QStringLiteral("Provider=SQLOLEDB;PWD=x")));
    const QString chiave = QDir(p->CartellaChiaveUtente()).filePath(QStringLiteral("chiave-parametri"));
    // Three of the cases tamper with or swap the key file, which does not exist where the system
    // holds the key. The two cases that alter the stored value run everywhere.
    if (SistemaOperativo::ProtezioneDelSistema() && caso != QLatin1String("valore") && caso != QLatin1String("piattaforma"))
        QSKIP("the system keeps this user's key itself: there is no key file to lose or spoil");
    if (caso == QLatin1String("piattaforma")) {
        // the same sealed text under the other platform's tag
        const QByteArray proprio = Protezione::PrefissoPiattaforma().toLatin1();
        const QByteArray altro = proprio == "{Protetto:1}" ? "{ProtettoDPAPI:1}" : "{Protetto:1}";
        // The whole file is unscrambled, line ends included, and scrambled again after the swap,
        // so everything but the tag returns to the same bytes.
        Scrivi(p->Percorso(QStringLiteral("term.ini")), Scrambla(Descrambla(term()).replace(proprio, altro)));
    } else if (caso == QLatin1String("sparita")) {
        QVERIFY(QFile::remove(chiave));
    } else if (caso == QLatin1String("altra")) {
        PiattaformaProva altro;
        // The copy must precede the first use of m2: QFile::copy does not overwrite, and a read or
        // write would already have created term.ini there.
        QFile::copy(p->Percorso(QStringLiteral("term.ini")), altro.Percorso(QStringLiteral("term.ini")));
        Parametri m2(altro, segnalatore);
        QVERIFY(m2.Scrivi(QStringLiteral("StrConnPrincipalePassword"), QStringLiteral("y")));   // its own key
        QCOMPARE(m2.Leggi(QStringLiteral("StrConnPrincipalePassword")), QStringLiteral("y"));
        QCOMPARE(m2.Leggi(QStringLiteral("StrConnPrincipale")), QString());
        QVERIFY(errori.isEmpty());
        // The first platform still has its key and can open its own value, so the checks after the
        // branches do not apply to this case.
        return;
    } else if (caso == QLatin1String("rovinata")) {
        // Five bytes where the key file normally has 32.
        Scrivi(chiave, "corta");
    } else {
        QByteArray f = term();
        // The four bytes are the CR LF and the last two characters of the sealed text. The line
        // end is put back below, so only the value is damaged and not the line.
        f.chop(4);   // the end of the sealed text is lost
        Scrivi(p->Percorso(QStringLiteral("term.ini")), f + "\r\n");
    }
    QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), QString());
    QVERIFY(errori.isEmpty());   // no report: the program starts disconnected
    if (caso == QLatin1String("rovinata")) {
        // a damaged key is not replaced behind the user's back
        QCOMPARE(m->Scrivi(QStringLiteral("StrConnPrincipale"), QStringLiteral("z")), false);
        // The read above added no report, so this single one comes from the refused write.
        QCOMPARE(errori.size(), 1);
    } else if (caso == QLatin1String("sparita")) {
        // storing the connection again makes a new key and works
        QVERIFY(m->Scrivi(QStringLiteral("StrConnPrincipale"), QStringLiteral("z")));
        QCOMPARE(m->Leggi(QStringLiteral("StrConnPrincipale")), QStringLiteral("z"));
    }
}

QTEST_MAIN(TstParametri)
#include "tst_parametri.moc"
