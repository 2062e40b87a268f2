// The TableContext a table's host acts through: frames to the seats' connections,
// settlements and players' accounts through the account store, bots and players
// going home through the lobby. When the link goes (the host's call is over) the
// table's next tick is set from the host's NextTick().
#pragma once

#include "lobby.h"
#include "service.h"

namespace server {

class TableLink : public TableContext {
public:
    TableLink(Service& service, Table& table) : service_(service), table_(table), tableId_(table.id) {}
    ~TableLink() override;
    TableLink(const TableLink&) = delete;
    TableLink& operator=(const TableLink&) = delete;

    void SendToSeat(int seat, const Frame& frame) override;
    void SendToAll(const Frame& frame) override;
    std::int64_t SeatUser(int seat) const override;
    const TableType& Type() const override { return *table_.type; }
    void Settle(const std::array<std::int64_t, kSeats>& deltas, const std::string& kind) override;
    void RecordVoid(const std::string& kind, const std::string& why) override;
    std::optional<SeatPlayer> Player(int seat) const override;
    void SeatBot(int seat) override;
    void SendHome(int seat) override;
    void CountBotRound(bool botWon) override;
    bool HasWorkers() const override;
    void RunAside(std::function<void()> work, std::function<void(TableContext&, TableHost&)> done) override;

private:
    Service& service_;
    Table& table_;
    std::uint32_t tableId_;   // the table may close during the call: found again by id
};

}  // namespace server
