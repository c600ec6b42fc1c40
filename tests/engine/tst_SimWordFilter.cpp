/*
 * Runs texts through the engine's word filter, which rewrites a fixed buffer of UTF-16 units in
 * place. One filter serves all the tests: it is fetched and initialised after the engine and its
 * world are loaded, and uninitialised before it is handed back. The table-driven test compares
 * masked texts, and the two boundary tests hand over a buffer with no terminating zero to pin down
 * what happens at its end.
 */
#include "support/TestMain.h"

#include "tests/engine/SimEngineFixture.h"

using namespace simtest;

class tst_SimWordFilter : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    VoRstrctObj *m_filter = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_engine.load());
        QVERIFY(m_engine.control->loadWorld(testWorld()));
        m_filter = m_engine.getFilter();
        QVERIFY(m_filter->init());
    }

    void cleanupTestCase()
    {
        m_filter->uninit();
        m_engine.releaseFilter();
    }

    void masksListedWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filtered");

        QTest::newRow("nothing listed") << "good evening"
                                        << "good evening";
        QTest::newRow("one word") << "a badword here"
                                  << "a ******* here";
        QTest::newRow("other case") << "BadWord!"
                                    << "*******!";
        // The match needs no word boundary: the seven listed letters are masked and the s after
        // them stays.
        QTest::newRow("inside a longer word") << "badwords"
                                              << "*******s";
        QTest::newRow("twice and another") << "idiot badword idiot"
                                           << "***** ******* *****";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("beyond other scripts") << QString::fromUtf8("日本 idiot") << QString::fromUtf8("日本 *****");
    }

    void masksListedWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, filtered);

        char16_t buffer[kFilterTextUnits];
        // The fill makes a stray write visible: for the empty text the zero goes to index 0, and
        // index 1 must still hold '#'.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        std::copy(text.utf16(), text.utf16() + text.size(), buffer);
        buffer[text.size()] = 0;
        m_filter->filterText(buffer);
        QCOMPARE(QString::fromUtf16(buffer), filtered);
        // Nothing after the text's end is touched.
        QCOMPARE(buffer[text.size() + 1], u'#');
    }

    void aFullBufferEndsAtItsLastUnit()
    {
        // 512 units without a zero: the filter works on the first 511 and never writes past the buffer, and the
        // call log shows the buffer as it was given, read no further than its end.
        struct
        {
            char16_t text[kFilterTextUnits];
            char16_t guard[4];
        } block;
        std::fill(std::begin(block.text), std::end(block.text), u'x');
        std::fill(std::begin(block.guard), std::end(block.guard), u'!');
        const QString word = QStringLiteral("idiot");
        // Five letters from index 506 fill units 506 to 510, the last place where a whole word
        // still fits before the zero at 511.
        std::copy(word.utf16(), word.utf16() + word.size(), block.text + 506);
        // Taken before the call, because the filter overwrites the buffer and the log is expected
        // to show all 512 units as given.
        const QString given = QString::fromUtf16(block.text, kFilterTextUnits);
        m_engine.control->clearCallLog();
        m_filter->filterText(block.text);
        QCOMPARE(block.text[kFilterTextUnits - 1], u'\0');
        QCOMPARE(QString::fromUtf16(block.text + 506, 5), QStringLiteral("*****"));
        QCOMPARE(block.guard[0], u'!');
        QCOMPARE(m_engine.control->callLog(), QStringList { "VoRstrctObj::filterText(\"" + given + "\")" });
    }

    void aWordCutByTheEndIsLeft()
    {
        char16_t buffer[kFilterTextUnits];
        std::fill(std::begin(buffer), std::end(buffer), u'x');
        const QString word = QStringLiteral("idiot");
        // "idio" fills the last four units; the last one becomes the text's end, so "idi" is left.
        std::copy(word.utf16(), word.utf16() + 4, buffer + 508);
        m_filter->filterText(buffer);
        // With no length given, the read runs to the first zero, so this also proves that unit 511
        // became one.
        QCOMPARE(QString::fromUtf16(buffer + 508), QStringLiteral("idi"));
    }
};

HALVI_TEST_MAIN(tst_SimWordFilter)
#include "tst_SimWordFilter.moc"
