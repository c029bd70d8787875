/*
 * Makes inputs and readable outputs for tests of the evidence sheet. One helper builds evidence
 * from a unit id, a passage id or both, another turns a list of routes into one line of text to
 * compare, and the third presses the sheet's open button with a simulated mouse click.
 */
#pragma once

#include "chat/ChatEvidence.h"
#include "chat/views/ChatEvidenceView.h"
#include "state/StudyRecords.h"

#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <optional>
#include <string>

// Evidence that names only what the sheet routes by.
inline ChatEvidence evidenceFor(std::optional<qint64> unitID, std::optional<qint64> passageID)
{
    ChatEvidence evidence;
    // The unit wins when both ids are given: unit 7 with passage 3 gives "unit-7", passage 3 alone
    // gives "matn-3", and neither gives "matn-0".
    evidence.id = unitID ? QStringLiteral("unit-%1").arg(*unitID) : QStringLiteral("matn-%1").arg(passageID.value_or(0));
    evidence.sourceID = unitID ? QStringLiteral("quenor") : QStringLiteral("matn");
    evidence.title = QStringLiteral("شرح كوينور");
    evidence.volume = 1;
    evidence.page = 30;
    evidence.unitID = unitID;
    evidence.passageID = passageID;
    evidence.text = QStringLiteral("قوله والماء المطلق أي الباقي على أصل خلقته");
    evidence.relationship = QStringLiteral("Reviewed link");
    return evidence;
}

// "reader, chapter 2, page 103 [10,12]": the path as a test reads it.
inline std::string describePath(const QList<Route>& path)
{
    QStringList described;
    for (const Route& route : path) {
        if (route.isReader()) {
            described.append(QStringLiteral("reader"));
        } else if (const auto* chapter = std::get_if<Chapter>(&route.destination)) {
            described.append(QStringLiteral("chapter %1").arg(chapter->id));
        } else {
            // std::get throws if the destination is neither a chapter nor a book hit, so such a
            // route is not described as a page.
            const BookHit& hit = std::get<BookHit>(route.destination);
            QStringList ids;
            for (const qint64 id : hit.passageIDs)
                ids.append(QString::number(id));
            described.append(QStringLiteral("page %1 [%2]").arg(hit.unit.id).arg(ids.join(u',')));
        }
    }
    return described.join(QStringLiteral(", ")).toStdString();
}

inline void pressOpen(ChatEvidenceView& sheet)
{
    QTest::mouseClick(sheet.openButton(), Qt::LeftButton);
}
