#include "core/text/text_rules.h"

#include <QTest>

class TestTextRules : public QObject {
  Q_OBJECT
private slots:
  void normaliseName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("firstNames");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("found");
    QTest::newRow("title and first name") << "Mme Dupont Marie" << QStringList{"MARIE"} << "Dupont"
                                          << "MARIE";
  }
  void normaliseName() {
    QFETCH(QString, input);
    QFETCH(QStringList, firstNames);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    const NormalisedName n = NormaliseName(input, firstNames);
    QCOMPARE(n.text, expected);
    QCOMPARE(n.firstName, found);
  }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "test_text_rules.moc"
