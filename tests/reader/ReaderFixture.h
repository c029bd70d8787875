#pragma once

#include "support/FakeLibraryStore.h"

#include "reader/ReadingPosition.h"
#include "reader/ReadingTextView.h"
#include "state/AppAppearance.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

// A started study store over the fake library with its first passage open,
// and panes built as the reader builds them: a header row over a scroll area
// of unit rows, each row a reading text marked with its unit id.
class ReaderFixture : public FakeLibraryStore {
protected:
    std::unique_ptr<StudyStore> store;

    void SetUp() override
    {
        store = startedStore();
        QCoro::waitFor(store->open(library->matn[0]));
        library->calls.clear();
    }

    void TearDown() override
    {
        store.reset();
        AppLanguages::setCurrent(AppLanguage::english);
        applyInterfaceLanguage(AppLanguage::english);
        QApplication::setPalette(AppAppearances::lightPalette());
        settle();
        FakeLibraryStore::TearDown();
    }

    // A row of about `height` pixels for the unit.
    static QWidget* unitRow(qint64 unitID, int height)
    {
        auto* row = new QWidget;
        row->setFixedHeight(height);
        UnitRows::mark(row, unitID);
        return row;
    }

    // A reading-text row for the unit, as the panes show one.
    static ReadingTextView* textRow(qint64 unitID, const QString& sourceID)
    {
        auto* row = new ReadingTextView;
        ReadingTextInputs inputs;
        inputs.text = QStringLiteral("قال المصنف رحمه الله: «الطهارة شرط لصحة الصلاة» أي لا تصح الصلاة إلا بها، "
                                     "وهذا عند الجمهور، وفيه تفصيل يأتي في بابه. رقم %1")
                          .arg(unitID);
        inputs.matn = QStringLiteral("الطهارة شرط لصحة الصلاة");
        inputs.sourceID = sourceID;
        row->setInputs(inputs, ReadingTextStyle{});
        UnitRows::mark(row, unitID);
        return row;
    }

    // A scroll area holding the rows one under another, scroll bar always
    // shown (a bar that came and went would change every row's width).
    static QScrollArea* scrollArea(const QList<QWidget*>& rows)
    {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* row : rows)
            column->addWidget(row);
        column->addStretch();
        area->setWidget(content);
        return area;
    }

    // The documents the rows show: a rebuilt text gets a new one.
    static QList<const QTextDocument*> documentsOf(const QScrollArea& area)
    {
        QList<const QTextDocument*> documents;
        for (const ReadingTextView* text : area.widget()->findChildren<ReadingTextView*>())
            documents.append(text->document());
        return documents;
    }
};
