// What scripts see of CNetworkManager: the instance as CNetworkManager.Inst and its operations.
#include "net/CNetworkManagerLua.h"

#include "engine/lua/ClassBinder.h"
#include "net/CNetworkManager.h"

namespace quillmoor {

void registerCNetworkManager(engine::LuaState& lua) {
    using M = CNetworkManager;
    engine::ClassBinder<M>(lua, "CNetworkManager")
        // There is one manager per process: New gives that one too.
        .constructor([]() -> M* { return &M::Inst(); })
        .staticProperty("Inst", []() -> M* { return &M::Inst(); })
        .function("Init", &M::Init)
        .function("IsConnected", &M::IsConnected)
        .function("AddEvent", &M::AddEvent, {"eventId", "byteBuffer"})
        .function("Update", &M::Update)
        .function("SendConect", &M::SendConect, {"domainName", "port"})
        .function("SendReconnect", &M::SendReconnect)
        .function("SendMessage", &M::SendMessage, {"buffer"})
        .function("CloseConnect", &M::CloseConnect);
}

}  // namespace quillmoor
