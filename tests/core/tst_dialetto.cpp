// The dialect, SQL Server's LIKE on SQLite, and the searches staying on the indexes.
#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"
#include "core/sqlite_like.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"

#include <QtTest>

#include <random>

// Checks the SQL text that Dialetto builds for SQL Server and SQLite, the matcher that gives
// SQLite the LIKE of SQL Server, and the query plans of the searches. initTestCase writes one
// small product database into the folder m_p, and the SQLite tests then only query it, so they
// depend on its rows but not on each other. A slot whose name ends in _data fills the table that
// the slot of the same name reads row by row with QFETCH. The tests that need a real SQL Server
// skip themselves when StringaTds is empty.
class TstDialetto : public QObject {
    Q_OBJECT

    CartellaProva m_p;

    // Shared by the data slots of the tests that must hold through both drivers. The ODBC row is
    // added only where that driver is installed, so a machine without it runs the native row
    // alone. Both rows name the same d.db.
    void Backend()
    {
        QTest::addColumn<QString>("stringa");
        QTest::newRow("QSQLITE") << QStringLiteral("Provider=SQLite;Data Source=d.db");
        if (OdbcSqliteDisponibile())
            QTest::newRow("QODBC") << StringaOdbcSqlite(m_p.Percorso(QStringLiteral("d.db")));
    }

    // Returns the steps SQLite plans for a condition on Prodotti. The parameters are bound as in
    // the real query, so the condition can be passed exactly as CondizioneLike made it.
    QStringList Piano(Connessione& c, const QString& condizione, const QVariantList& parametri)
    {
        QStringList r;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail, the text that holds SEARCH or
        // SCAN; the columns before it are only step numbers.
        LeggiRighe(c, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Prodotti WHERE ") + condizione, parametri,
                   [&](const RigaLetta& riga) { r << riga.Testo(3); });
        return r;
    }

private Q_SLOTS:
    // Qt Test runs this once, before the other slots. The expected counts further down rest on
    // these rows: two descriptions start with città in different case, two with È or è, and one
    // with a plain Era that an accented pattern must not find. Row 3 has a Null barcode, and B_1
    // and B[1] hold wildcard characters as ordinary text.
    void initTestCase()
    {
        CreaDatabaseProva(m_p.Percorso(QStringLiteral("d.db")),
                          {{1, "ab100", "Città di mare", "8001234567895", 1, 1, 1},
                           {2, "AB200", "CITTÀ DI CARTA", "8001234567896", 1, 1, 1},
                           {3, "ac300", "Caffè d'orzo", QVariant(), 1, 1, 1},
                           {4, "B_1", "Sale fino 100% marino", "12345", 1, 1, 1},
                           {5, "b1", "ŠKODA ŒUVRE ŽELJO Ÿ", "8009999999999", 1, 1, 1},
                           {6, "ab~", "abc", "abd", 1, 1, 1},
                           {7, "B[1]", "Pasta", "99", 1, 1, 1},
                           {8, "e1", "Èra glaciale", "e1", 1, 1, 1},
                           {9, "e2", "èra moderna", "e2", 1, 1, 1},
                           {10, "e3", "Era", "e3", 1, 1, 1},
                           {11, "e4", "éclair", "e4", 1, 1, 1}});
    }

    // Compares the generated SQL text alone, with no connection open. A row limit goes at the head
    // of the statement on SQL Server and at its tail on SQLite, so callers must put both
    // SelectLimitato and CodaLimite around the columns, with the same number.
    void testi()
    {
        const Dialetto ss(Dialetto::Tipo::SqlServer), sl(Dialetto::Tipo::Sqlite);
        QCOMPARE(ss.SelectLimitato(20) + " x FROM t" + ss.CodaLimite(20), QStringLiteral("SELECT TOP 20 x FROM t"));
        QCOMPARE(sl.SelectLimitato(20) + " x FROM t" + sl.CodaLimite(20), QStringLiteral("SELECT x FROM t LIMIT 20"));
        // SQL Server locks the rows it reads through a table hint. SQLite has no such hint, so the
        // text there is empty and BEGIN IMMEDIATE takes the write lock when the transaction
        // starts.
        QCOMPARE(ss.BloccoLettura(), QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)"));
        QCOMPARE(sl.BloccoLettura(), QString());
        QCOMPARE(sl.InizioTransazione(), QStringLiteral("BEGIN IMMEDIATE"));
        // Both tails go after an INSERT to give back the new key: a second statement on SQL
        // Server, a clause of the same statement on SQLite.
        QCOMPARE(ss.CodaChiave("Id"), QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint)"));
        QCOMPARE(sl.CodaChiave("Id"), QStringLiteral(" RETURNING Id"));
        QCOMPARE(ss.OrdinePerChiave("Id"), QStringLiteral(" ORDER BY Id"));
        QCOMPARE(sl.OrdinePerChiave("Id"), QString());
        QVariantList p;
        // A prefix without digits stays a plain LIKE on the server, with the pattern as its one
        // parameter.
        QCOMPARE(ss.CondizioneLike("CodInterno", "ab%", p), QStringLiteral("CodInterno LIKE ?"));
        QCOMPARE(p, QVariantList{"ab%"});
        // on the server too, a barcode and a code with digits reach the index
        p.clear();
        QCOMPARE(ss.CondizioneLike("Barcode", "8001", p), QStringLiteral("Barcode = ?"));
        QCOMPARE(p, (QVariantList{"8001"}));
        p.clear();
        // The upper bound is the prefix cut back to a digit that can be raised: in A19x the x is
        // not a digit and 9 has no successor, so the 1 becomes 2 and the bound is A2. Everything
        // starting with A19 sorts below it. The LIKE stays in the condition because the range also
        // lets in codes such as A19z.
        QCOMPARE(ss.CondizioneLike("CodInterno", "A19x%", p),
                 QStringLiteral("(CodInterno >= ? AND CodInterno < ? AND CodInterno LIKE ?)"));
        // The parameters must come in the order of the question marks: lower bound, upper bound,
        // pattern.
        QCOMPARE(p, (QVariantList{"A19x", "A2", "A19x%"}));
    }

    void condizioneLikeSulServer()
    {
        // The equality or range in front of the LIKE loses no row the LIKE finds,
        // in the server's own collation: case, trailing blanks, a 9 that cannot
        // be raised, punctuation after the digit, wildcards after the prefix.
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        DatabaseProva db(Motore::Tds, m_p.CartellaProgramma());
        // Each code is stored both as CodInterno and as Barcode, so one list exercises both
        // columns. Many values sit right at the edge of a range: for 129% the rows 129 and 1299
        // must be found while 13 and 130 must not.
        const QStringList codici = {"12", "12A", "12a ", "129", "1299", "12 x", "12-5", "12z", "13", "130",
                                    "11", "1", "2", "a12", "A12b", "a13", "ab9", "AB9x", "ab:", "1ß",
                                    "19", "199", "1:", "120", "9", "99", "9a", "é12", "É13", "12é"};
        QList<ProdottoProva> prodotti;
        for (int i = 0; i < codici.size(); ++i)
            prodotti.append({i + 1, codici[i], "x", codici[i], 1, 1, 1});
        db.Riempi(prodotti);
        Connessione c;
        c.Apri(db.Stringa(), m_p.CartellaProgramma());
        // Patterns such as 9% and 99% have no digit that can be raised, %2 and % have no fixed
        // prefix, and 0% finds no row at all.
        const QStringList modelli = {"12%", "129%", "1299%", "9%", "99%", "a12%", "A1%", "12", "12A",
                                     "12a", "a12", "1%", "19%", "1_%", "12[a]%", "ab9%", "AB9", "12-%",
                                     "12 %", "É1%", "é12", "%2", "", "%", "1ß%", "0%"};
        for (const QString& colonna : {QStringLiteral("CodInterno"), QStringLiteral("Barcode")}) {
            for (const QString& m : modelli) {
                QVariantList p;
                // The same pattern is run twice, once through the built condition and once as a
                // bare LIKE. Sorting both by the key makes the two lists comparable whatever path
                // the server took to the rows.
                const QString cond = c.dialetto().CondizioneLike(colonna, m, p);
                QList<qint64> con, senza;
                LeggiRighe(c, "SELECT IDProdotto FROM Prodotti WHERE " + cond + " ORDER BY 1", p,
                           [&](const RigaLetta& r) { con << r.Intero(0); });
                LeggiRighe(
                    c,
                    QStringLiteral("SELECT IDProdotto FROM Prodotti WHERE %1 LIKE ? ORDER BY 1").arg(colonna),
                    {m}, [&](const RigaLetta& r) { senza << r.Intero(0); });
                QVERIFY2(con == senza, qPrintable(colonna + " LIKE '" + m + "': " + cond));
            }
        }
    }

    // The expected answers are those of SQL Server, and likeSulServer puts this same table to the
    // server. A row added here must therefore hold on both sides.
    void like_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("modello");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("uguale, altre maiuscole") << "Caffè"
                                                 << "CAFFÈ" << true;
        QTest::newRow("città/CITTÀ") << "città"
                                     << "CITTÀ%" << true;
        QTest::newRow("accento distinto") << "citta"
                                          << "città" << false;
        // These letters lie outside Latin-1 in at least one of their two cases, so the fixed
        // distance of 32 between À and à does not pair them.
        QTest::newRow("Š Œ Ž Ÿ") << "škoda œuvre žeLJO ÿ"
                                 << "ŠKODA ŒUVRE ŽELJO Ÿ" << true;
        QTest::newRow("% in mezzo") << "Sale fino marino"
                                    << "sale%MARINO" << true;
        // The first b is followed by X, so the match must go back and let % take more text, up to
        // the second b, which is followed by c.
        QTest::newRow("% ritorno") << "aXbXbc"
                                   << "a%bc" << true;
        QTest::newRow("% non basta") << "abcd"
                                     << "a%x%" << false;
        QTest::newRow("% poi maiuscola") << "xxBcd"
                                         << "%b%D" << true;
        // Here the first a is followed by x; the search for ab has to start again after it and
        // succeeds at the end of the text.
        QTest::newRow("% ripresa") << "xaxab"
                                   << "%ab" << true;
        QTest::newRow("% poi accento") << "caffÈ x"
                                       << "%è%" << true;
        QTest::newRow("% dentro parola") << "Gelato alla NOCCIOLA 500 g"
                                         << "%nocciola%" << true;
        // The underscore takes one character, not one byte: à is two bytes in UTF-8.
        QTest::newRow("_ uno solo") << "àb"
                                    << "_B" << true;
        QTest::newRow("_ non vuoto") << "b"
                                     << "_b" << false;
        QTest::newRow("[abc]") << "b1"
                               << "[ABC]1" << true;
        QTest::newRow("[abc] fuori") << "d1"
                                     << "[abc]1" << false;
        QTest::newRow("[a-c]") << "B"
                               << "[a-c]" << true;
        // Case is folded before the set is negated, so [^A] refuses a as well.
        QTest::newRow("[^a]") << "a"
                              << "[^A]" << false;
        QTest::newRow("[^a] altro") << "z"
                                    << "[^a]" << true;
        QTest::newRow("[%] letterale") << "100%"
                                       << "100[%]" << true;
        // Inside brackets the underscore is an ordinary character, so only B_1 would match.
        QTest::newRow("[_] letterale") << "B1"
                                       << "B[_]1" << false;
        // an unclosed bracket matches nothing on SQL Server
        QTest::newRow("[ senza chiusura") << "a[b"
                                          << "a[b" << false;
        QTest::newRow("[ senza chiusura, %") << "ab"
                                             << "a[%" << false;
        QTest::newRow("[ in fondo") << "a["
                                    << "a[" << false;
        QTest::newRow("[[] letterale") << "a["
                                       << "a[[]" << true;
        QTest::newRow("vuoto") << ""
                               << "" << true;
        QTest::newRow("solo %") << ""
                                << "%" << true;
        // The pattern must cover the whole text; without a final % the leftover c makes it fail.
        QTest::newRow("più lungo") << "abc"
                                   << "ab" << false;
    }
    void like()
    {
        QFETCH(QString, testo);
        QFETCH(QString, modello);
        QFETCH(bool, atteso);
        QCOMPARE(SomigliaLike(testo, modello), atteso);
    }

    void likeSuiByte_data()
    {
        // Bytes as SQLite hands them over: the shortcut for %word% must answer
        // as the reading character by character, odd bytes included.
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<QByteArray>("modello");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("parola, maiuscole") << QByteArray("Gelato alla NOCCIOLA 500 g") << QByteArray("%nocciola 5%") << true;
        // From À to Þ the lower case letter is 32 code points further on, as U+00C0 and U+00E0 for
        // À and à.
        QTest::newRow("À..Þ piegate") << QByteArray("ÀÉÎÕÜÞ") << QByteArray("%àéîõüþ%") << true;
        // The pair is U+0178 and U+00FF, so even the first UTF-8 byte differs between the two
        // cases. The next row tries the opposite direction.
        QTest::newRow("Ÿ e ÿ") << QByteArray("xŸy") << QByteArray("%ÿ%") << true;
        QTest::newRow("ÿ e Ÿ") << QByteArray("ÿ") << QByteArray("%Ÿ%") << true;
        QTest::newRow("Š Œ Ž") << QByteArray("ŠŒŽ") << QByteArray("%šœž%") << true;
        // U+00D7 and U+00F7 are also 32 apart, yet they are signs and not two cases of a letter,
        // so the folding must leave them out.
        QTest::newRow("× non è ÷") << QByteArray("2×3") << QByteArray("%÷%") << false;
        QTest::newRow("accento distinto") << QByteArray("caffe") << QByteArray("%caffè%") << false;
        QTest::newRow("fuori dal BMP") << QByteArray("a\xF0\x9F\x98\x80z") << QByteArray("%\xF0\x9F\x98\x80Z%") << true;
        // A byte that starts no valid sequence is read as the character with that number: C9 alone
        // is É and so matches é. In the next row the C3 cut off at the end is Ã in the same way.
        QTest::newRow("byte solo come É") << QByteArray("x\xC9y") << QByteArray("%XéY%") << true;
        QTest::newRow("sequenza tronca") << QByteArray("ab\xC3") << QByteArray("%ã%") << true;
        // The two bytes decode to 0x41: the low bits of C1 give 1, shifted left by six, plus 1
        // from 81. That is A, which matches a.
        QTest::newRow("forma troppo lunga") << QByteArray("\xC1\x81") << QByteArray("%a%") << true;
        QTest::newRow("surrogato") << QByteArray("\xED\xA0\x80") << QByteArray("%\xED\xA0\x80%") << true;
        // The lengths are given because the constructor would otherwise stop at the null byte, and
        // the test would compare shorter strings.
        QTest::newRow("byte nullo") << QByteArray("a\0b", 3) << QByteArray("%\0B%", 4) << true;
        QTest::newRow("parola più lunga") << QByteArray("ab") << QByteArray("%abc%") << false;
        QTest::newRow("vuoto") << QByteArray("") << QByteArray("%a%") << false;
        QTest::newRow("in fondo, testo lungo") << QByteArray("0123456789abcdefghijklmnopqrstuvwxyZ") << QByteArray("%XYZ%") << true;
        QTest::newRow("all'inizio, testo lungo") << QByteArray("Zxy456789abcdefghijklmnopqrstuvwxyz") << QByteArray("%zXY%") << true;
        // The text ends in xyz, so the word agrees up to its last character and must still be
        // refused.
        QTest::newRow("non c'è, testo lungo") << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz") << QByteArray("%xyy%") << false;
    }
    void likeSuiByte()
    {
        QFETCH(QByteArray, testo);
        QFETCH(QByteArray, modello);
        QFETCH(bool, atteso);
        // The last argument set to false turns the shortcut off; the second call leaves it on.
        // Both must give the expected answer, so a failure shows which of the two readings went
        // wrong.
        QCOMPARE(SomigliaLikeUtf8(testo, modello, 0, false), atteso);
        QCOMPARE(SomigliaLikeUtf8(testo, modello), atteso);
    }

    // Only the agreement of the two readings is checked here; whether the answer is right is
    // settled by the tables above.
    void likeScorciatoiaComeIlPasso()
    {
        // Random texts and patterns from awkward pieces: Windows-1252 letters
        // in both cases, letters without a pair, lone and overlong bytes,
        // surrogates, beyond U+10FFFF, wildcards, brackets and escapes.
        const std::vector<QByteArray> pezzi{
            "a", "A", "z", "Z", "o", "O", " ", "1", ".", "à", "À", "é", "É", "ÿ", "Ÿ", "š", "Š", "œ", "Œ",
            "ž", "Ž", "×", "÷", "ß", "þ", "Þ", "€", "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80", "\xED\xA0\x80",
            "\xC9", "\xE9", "\x80", "\xFF", "\xC3", "\xC5", "\xC1\x81", "\xC0\x80", "\xE0\x81\x81",
            "\xF0\x80\x81\x81", QByteArray("\0", 1), "%", "_", "[", "]", "^", "-", "!"};
        // The fixed seed repeats the same cases at each run, so a failure can be reproduced.
        std::mt19937 caso(20270102);
        // Joins from zero to massimo pieces. Neighbouring pieces can merge into a new sequence, as
        // C3 followed by 80 becomes À, which gives combinations the list does not hold.
        auto componi = [&](int massimo) {
            QByteArray r;
            for (int n = int(caso() % unsigned(massimo + 1)); n > 0; --n)
                r += pezzi[caso() % pezzi.size()];
            return r;
        };
        int parole = 0;
        for (int i = 0; i < 200000; ++i) {
            const QByteArray testo = componi(i % 3 == 0 ? 40 : 8);
            QByteArray modello;
            if (i % 4 == 0) {
                modello = componi(4);   // any pattern
            } else {
                // %word%, often a piece of the text itself
                QByteArray parola = testo.mid(int(caso() % unsigned(testo.size() + 1)), int(1 + caso() % 6));
                if (parola.isEmpty() || caso() % 3 == 0)
                    parola = componi(3);
                // Wildcards taken from the text are escaped so that they count as letters of the
                // word and do not turn it into a different kind of pattern.
                parola.replace('%', "!%").replace('_', "!_").replace('[', "![");
                modello = '%' + parola + '%';
                ++parole;
            }
            // Must follow the same test on i as the pattern above: only the %word% patterns are
            // written with the exclamation mark as escape.
            const char32_t escape = i % 4 == 0 ? 0 : U'!';
            const bool passo = SomigliaLikeUtf8(testo, modello, escape, false);
            if (SomigliaLikeUtf8(testo, modello, escape) != passo)
                QFAIL(qPrintable(QStringLiteral("'%1' LIKE '%2': %3 character by character")
                                     .arg(QString::fromLatin1(testo.toHex(' ')), QString::fromLatin1(modello.toHex(' ')),
                                          passo ? QStringLiteral("true") : QStringLiteral("false"))));
        }
        // Three rounds in four build a %word% pattern, 150000 in all. The check fails if a change
        // to the loop leaves the shortcut hardly tried.
        QVERIFY(parole > 100000);
    }

    void likeSulServer_data() { like_data(); }
    void likeSulServer()
    {
        // The table above, answered by the server itself.
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        QFETCH(QString, testo);
        QFETCH(QString, modello);
        QFETCH(bool, atteso);
        // Passing both values to one arg call matters: they are put in together, so a percent sign
        // in the text is not taken for a placeholder. Quotes are doubled because the values become
        // literals, and N keeps them Unicode.
        const QString sql = QStringLiteral("SELECT CASE WHEN N'%1' LIKE N'%2' THEN 1 ELSE 0 END")
                                .arg(QString(testo).replace("'", "''"), QString(modello).replace("'", "''"));
        QCOMPARE(InterrogaOdbc(StringaTds(), sql), (QList<QStringList>{{atteso ? "1" : "0"}}));
    }

    void likeInSqlite()
    {
        // The function the connection registers is the one above, Null and ESCAPE included.
        Connessione c;
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=d.db"), m_p.CartellaProgramma());
        auto uno = [&](const QString& sql, const QVariantList& p = {}) {
            RecordSet rs(c, sql, p);
            return rs.Valore(0);
        };
        QCOMPARE(uno("SELECT COUNT(*) FROM Prodotti WHERE Descrizione LIKE ?", {"città%"}).toInt(), 2);
        // The brackets work as a set here: ab100, AB200 and ab~ are the three codes found.
        QCOMPARE(uno("SELECT COUNT(*) FROM Prodotti WHERE CodInterno LIKE '[a]b%'").toInt(), 3);
        QVERIFY(uno("SELECT NULL LIKE 'a'").isNull());
        // The escaped percent stands for itself and the second one for any text, so a%b matches
        // while axb, in the next check, does not.
        QCOMPARE(uno("SELECT 'a%b' LIKE 'a!%%' ESCAPE '!'").toInt(), 1);
        QCOMPARE(uno("SELECT 'axb' LIKE 'a!%%' ESCAPE '!'").toInt(), 0);
        // ESCAPE takes a single character; two must surface as an Errore and not as a result.
        QVERIFY_THROWS_EXCEPTION(Errore, uno("SELECT 'a' LIKE 'a' ESCAPE 'xy'"));
    }

    void condizioneLike_data()
    {
        Backend();
    }
    void condizioneLike()
    {
        QFETCH(QString, stringa);
        Connessione c;
        c.Apri(stringa, m_p.CartellaProgramma());
        // Only a native SQLite connection has a handle, and there LIKE is the registered function.
        // Through ODBC it is SQLite's built-in one, which folds only ASCII letters and knows no
        // brackets.
        const bool nostroLike = c.HandleSqlite() != nullptr;
        struct Caso {
            const char* colonna;
            QString modello;
            bool cerca;        // the index is searched
            bool soloNostro;   // needs the SQL Server-like LIKE to give the same rows
        };
        // In b_% only the b is a fixed prefix, and the underscore is left to the LIKE. The euro
        // sign has no second case, so its row holds with both kinds of LIKE.
        const QList<Caso> casi = {
            {"CodInterno", "AB%", true, false},
            {"CodInterno", "ab100", true, false},
            {"CodInterno", "ab~%", true, false},
            {"Barcode", "8001234567896", true, false},
            {"Barcode", "12345", true, false},
            {"CodInterno", "b_%", true, false},
            {"CodInterno", "B[[]%", true, true},
            {"Descrizione", "Città%", true, true},
            {"Descrizione", "CITTÀ DI CARTA", true, true},
            {"Descrizione", "%mar%", false, false},
            // accented first letters: each case form is a range of the index
            {"Descrizione", "Škoda%", true, true},
            {"Descrizione", "È%", true, true},
            {"Descrizione", "èRA%", true, true},
            {"Descrizione", "ÈRA GLACIALE", true, true},
            {"Descrizione", "ŠKODA ŒUVRE ŽELJO Ÿ%", true, true},
            {"Descrizione", "É%", true, true},
            {"Descrizione", "€%", true, false},
            {"CodInterno", "", false, false},
        };
        for (const Caso& k : casi) {
            // With the built-in LIKE the comparison query itself would give other rows, so these
            // cases say nothing through ODBC.
            if (k.soloNostro && !nostroLike)
                continue;
            QVariantList p;
            const QString cond = c.dialetto().CondizioneLike(QString::fromLatin1(k.colonna), k.modello, p);
            // Same rows as the plain LIKE...
            QList<qint64> con, senza;
            LeggiRighe(c, QStringLiteral("SELECT IDProdotto FROM Prodotti WHERE ") + cond + " ORDER BY 1", p,
                       [&](const RigaLetta& r) { con << r.Intero(0); });
            LeggiRighe(c, QStringLiteral("SELECT IDProdotto FROM Prodotti WHERE %1 LIKE ? ORDER BY 1").arg(QLatin1String(k.colonna)),
                       {k.modello}, [&](const RigaLetta& r) { senza << r.Intero(0); });
            QVERIFY2(con == senza, qPrintable(k.modello + " " + cond));
            // ...found through the index.
            const QString piano = Piano(c, cond, p).join(' ');
            // SEARCH is a lookup through an index or key, SCAN a walk over the whole table. A
            // condition split into several ranges gives several steps, and one SCAN among them is
            // enough to fail. Cases with cerca false are not checked at all, so a scan is allowed
            // there but not required.
            if (k.cerca)
                QVERIFY2(piano.contains("SEARCH") && !piano.contains("SCAN"), qPrintable(k.modello + ": " + piano));
        }
        QVariantList p;
        // The built-in LIKE finds only Città di mare, since it does not pair À with à; the
        // registered one also finds CITTÀ DI CARTA.
        QCOMPARE(RecordSet(c, "SELECT IDProdotto FROM Prodotti WHERE " + c.dialetto().CondizioneLike(QStringLiteral("Descrizione"), QStringLiteral("città%"), p), p).NumeroRighe(),
                 nostroLike ? 2 : 1);
        p.clear();
        // Èra glaciale and èra moderna match with the registered LIKE, only the first with the
        // built-in one. Era has no accent and is left out by both.
        QCOMPARE(RecordSet(c, "SELECT IDProdotto FROM Prodotti WHERE " + c.dialetto().CondizioneLike(QStringLiteral("Descrizione"), QStringLiteral("È%"), p), p).NumeroRighe(),
                 nostroLike ? 2 : 1);
    }

    void ricercheSuIndici_data() { Backend(); }
    // Guards the lookups by key: if an index behind one of these columns goes missing, the plan
    // turns into a SCAN and the test fails, although the query would still return the right rows.
    void ricercheSuIndici()
    {
        QFETCH(QString, stringa);
        Connessione c;
        c.Apri(stringa, m_p.CartellaProgramma());
        const QStringList righe = {
            "SELECT * FROM Prodotti WHERE IDProdotto = ?",
            "SELECT * FROM ProdottiC WHERE IDProdotto = ?",
            "SELECT * FROM InventarioReale WHERE IDProdottoTarvino = ?",
            "SELECT * FROM InventarioReale WHERE IDProdottoEliminato = ?",
            "SELECT * FROM InventarioReale WHERE IDInventarioReale = ?",
        };
        for (const QString& sql : righe) {
            QStringList piano;
            LeggiRighe(c, "EXPLAIN QUERY PLAN " + sql, {1}, [&](const RigaLetta& r) { piano << r.Testo(3); });
            QVERIFY2(piano.join(' ').contains("SEARCH") && !piano.join(' ').contains("SCAN"),
                     qPrintable(sql + ": " + piano.join(' ')));
        }
        for (const QString& t : {QStringLiteral("ProdottiC")}) {
            // A prefix search on either code column of ProdottiC must use an index too. Only the
            // plan is read, so no row needs to match E00%.
            for (const QString& col : {QStringLiteral("CodInterno"), QStringLiteral("Barcode")}) {
                QVariantList p;
                const QString cond = c.dialetto().CondizioneLike(col, "E00%", p);
                QStringList piano;
                LeggiRighe(c, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE ").arg(t) + cond, p,
                           [&](const RigaLetta& r) { piano << r.Testo(3); });
                QVERIFY2(piano.join(' ').contains("SEARCH"), qPrintable(piano.join(' ')));
            }
        }
    }
};

// Supplies the main function that runs the slots. The moc file has to be included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstDialetto)
#include "tst_dialetto.moc"
