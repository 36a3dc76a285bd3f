/*
 * Builds one list query for each of three kinds of master data, land, projects and house units,
 * with matching sort order, grid columns and search items. The same MasterData value has to be
 * passed to each function, or columns and fields no longer agree. masterDataQuery chooses the join
 * first, then adds the entry date range, the typed condition, the unit-only filters and the office
 * restriction, and returns the query without running it.
 */
#include "realestate/MasterDataQueries.h"

#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

namespace realestate {

namespace {

using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;

const platform::QueryCondition kLandConditions[kMasterDataConditionCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and c.dwmc like :dwmc", "dwmc"},
    {"批准文号", " and a.pzwh like :wh", "wh"},
};
// The developer table dy_kpdw is b in the project query but c in the other two, hence b.dwmc here.
// Used with another kind's query, these conditions would refer to the wrong table.
const platform::QueryCondition kProjectConditions[kMasterDataConditionCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and b.dwmc like :dwmc", "dwmc"},
    {"小区名称", " and a.kfxqmc like :kfmc", "kfmc"},
};
const platform::QueryCondition kHouseConditions[kMasterDataConditionCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and c.dwmc like :dwmc", "dwmc"},
    {"小区名称", " and a.kfxqmc like :xqmc", "xqmc"},
};

GridColumn dateColumn(const char *title)
{
    return gridColumn(title, 70, Kind::Date);
}

} // namespace

// Added by equality on top of an item from kHouseConditions, so the placeholders qh, lh and fh
// must not occur in that table.
const platform::QueryCondition kUnitConditions[kUnitConditionCount] = {
    {"期数", " and a.qh=:qh", "qh"},
    {"楼幢号", " and a.lh=:lh", "lh"},
    {"层室号", " and a.fh=:fh", "fh"},
};

const platform::QueryCondition *masterDataConditions(MasterData kind)
{
    switch (kind) {
    case MasterData::Land:
        return kLandConditions;
    case MasterData::Project:
        return kProjectConditions;
    // Unit leaves the switch and gets its result after it, which gives the function a return on
    // every path. With no default label, compilers can warn when a new MasterData value has no
    // case.
    case MasterData::Unit:
        break;
    }
    return kHouseConditions;
}

QueryBuilder masterDataQuery(MasterData kind, const MasterDataFilter &filter,
                             const shell::OfficeList &queryOffices)
{
    QueryBuilder query;
    switch (kind) {
    case MasterData::Land:
        query = QueryBuilder(
            QStringLiteral("a.qy_id,c.dwmc,a.pzwh,b.tdlylxmc,a.tdwz,a.tdmj,a.symj,a.pzrq,a.kfrq,a.lrrq"),
            QStringLiteral(
                "from dy_xxbdc_tdmx a,dy_tdlylx b,dy_kpdw c,dy_swjg d where a.tdlylx=b.tdlylxbm and "
                "c.swjgbm=d.swjgbm and a.qy_id=c.qy_id and a.lrrq>=:rq1 and a.lrrq<=:rq2"));
        break;
    case MasterData::Project:
        query = QueryBuilder(
            QStringLiteral("a.qy_id,b.dwmc,a.kfxqmc,a.qs,a.kfxqdz,a.tdmj,a.jzmj,a.lds,a.yyfsl,a.zfsl,a.cksl,"
                           "a.ccssl,a.qtsl,a.kgrq,a.pzwh"),
            QStringLiteral("from dy_xxbdc_tdsy a,dy_kpdw b,dy_swjg c where a.qy_id=b.qy_id and "
                           "b.swjgbm=c.swjgbm and a.lrrq>=:rq1 and a.lrrq<=:rq2"));
        break;
    case MasterData::Unit:
        query = QueryBuilder(
            QStringLiteral("a.qy_id,c.dwmc,a.kfxqmc,a.qh,b.ytmc,a.kfxqdz,a.lh,a.fh,a.jzmj,a.dj,a.je,a.sybz"),
            QStringLiteral("from dy_xxbdc_fckfmx a,dy_fwyt b,dy_kpdw c,dy_swjg d where a.qy_id=c.qy_id and "
                           "a.fclx=b.lxbm and c.swjgbm=d.swjgbm and a.lrrq>=:rq1 and a.lrrq<=:rq2"));
        break;
    }
    // All three statements use rq1 and rq2 on a.lrrq, so one pair of bindings serves them; a new
    // kind must contain both. The end is EndOfDay, not the EndOfDay50 of the resale and invoice
    // lists.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay(filter.to));
    // An item chosen with nothing typed adds no condition.
    if (!filter.conditionText.isEmpty()) {
        const platform::QueryCondition *conditions = masterDataConditions(kind);
        // Item 0 is the taxpayer number in each of the three tables and is compared for equality;
        // the other items are searched with like.
        if (filter.conditionIndex == 0)
            query.addEquals(conditions, kMasterDataConditionCount, 0, filter.conditionText);
        else
            query.addLike(conditions, kMasterDataConditionCount, filter.conditionIndex, filter.conditionText);
    }
    if (kind == MasterData::Unit) {
        if (!filter.unitText.isEmpty())
            query.addEquals(kUnitConditions, kUnitConditionCount, filter.unitIndex, filter.unitText);
        // A negative value leaves both states in the list, 1 binds the text 1, and any other value
        // from 0 up binds 0.
        if (filter.sold >= 0)
            query.add(QStringLiteral(" and a.sybz=:bz"),
                      {{QStringLiteral("bz"), filter.sold == 1 ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    static constexpr shell::OfficeFilter kByD{" and d.swjgmc=:mc", "mc", " and d.swjgbm"};
    static constexpr shell::OfficeFilter kByC{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};
    // dy_swjg is c in the project join and d in the land and unit joins. With kByD the project
    // statement would name an alias it does not have.
    shell::addOfficeFilter(query, kind == MasterData::Project ? kByC : kByD, filter.allOffices,
                           filter.officeName, queryOffices);
    return query;
}

// Land and projects follow the entry date; units are sorted by community, phase, building and
// room, so the units of one building stay together.
QString masterDataOrder(MasterData kind)
{
    switch (kind) {
    case MasterData::Land:
        return QStringLiteral("a.lrrq,a.qy_id,a.pzwh");
    case MasterData::Project:
        return QStringLiteral("a.lrrq,a.qy_id,a.kfxqmc,a.qs");
    case MasterData::Unit:
        break;
    }
    return QStringLiteral("a.kfxqmc,a.qh,a.lh,a.fh");
}

QList<GridColumn> masterDataColumns(MasterData kind)
{
    switch (kind) {
    case MasterData::Land:
        return {gridColumn("纳税人识别号", 110),
                gridColumn("单位名称", 160),
                gridColumn("批准文号", 120),
                gridColumn("土地来源", 70),
                gridColumn("座落地址", 160),
                gridColumn("土地面积", 80, Kind::Number),
                gridColumn("已用面积", 80, Kind::Number),
                dateColumn("批准日期"),
                dateColumn("开发日期"),
                dateColumn("录入日期")};
    case MasterData::Project:
        return {gridColumn("纳税人识别号", 110),
                gridColumn("单位名称", 160),
                gridColumn("项目(小区)名称", 120),
                gridColumn("期数", 50),
                gridColumn("项目(小区)地址", 160),
                gridColumn("占用土地面积", 90, Kind::Number),
                gridColumn("建筑面积", 80, Kind::Number),
                gridColumn("楼幢数", 50),
                gridColumn("营业用房数", 70),
                gridColumn("住房数", 50),
                gridColumn("车库数", 50),
                gridColumn("储藏间数", 60),
                gridColumn("其它房数", 60),
                gridColumn("开工日期", 80, Kind::Date),
                gridColumn("批准文号", 120)};
    case MasterData::Unit:
        break;
    }
    // The status closes the list because a.sybz is the twelfth and last field of the unit select.
    // It is hidden, not left out, so columns and fields still match one to one.
    GridColumn status = gridColumn("房产状态", 40);
    status.hidden = true;
    return {gridColumn("纳税人识别号", 110),
            gridColumn("单位名称", 160),
            gridColumn("小区名称", 100),
            gridColumn("期数", 50),
            gridColumn("房产类型", 70),
            gridColumn("小区地址", 160),
            gridColumn("楼幢号", 50),
            gridColumn("层室号", 50),
            gridColumn("建筑面积", 80, Kind::Number),
            gridColumn("预售单价", 80, Kind::Number),
            gridColumn("房产金额", 100, Kind::Number),
            status};
}

} // namespace realestate
