#include "net/CNetworkManager.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaRef.h"

#include <limits>
#include <stdexcept>

namespace quillmoor {
namespace {

// The text after the variable-length length at the start of the buffer; empty when there is
// none or it cannot be read.
std::string reasonOf(const ByteBuffer& buffer) {
    if (buffer.isClosed()) return {};
    auto bytes = buffer.contents();
    try {
        ByteBuffer reader(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return reader.ReadUTF().value_or(std::string());
    } catch (const ByteBufferError&) {
        return {};
    }
}

// The sink of a manager that was given none: nothing holds a message handler, and connection
// events have no receiver.
class NoScripts final : public NetScriptSink {
public:
    engine::LuaState* luaState() override { return nullptr; }
    void OnConnectServer(int) override {}
    void OnDisconnectServer(int) override {}
    void OnUserDisconnectServer(int) override {}
    void OnReconnectServer(int) override {}
    void OnConnectException(const std::string&) override {}
};

NetScriptSink& noScripts() {
    static NoScripts none;
    return none;
}

}  // namespace

CNetworkManager::CNetworkManager() : scripts_(&noScripts()) {}

void CNetworkManager::setScriptSink(NetScriptSink* sink) { scripts_ = sink ? sink : &noScripts(); }

std::unique_ptr<CNetworkManager>& CNetworkManager::instanceSlot() {
    static std::unique_ptr<CNetworkManager> instance;
    return instance;
}

CNetworkManager& CNetworkManager::Inst() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new CNetworkManager());
    return *slot;
}

void CNetworkManager::resetForTests() { instanceSlot().reset(); }

void CNetworkManager::Init() {
    if (socketClient_) socketClient_->OnRemove();
    socketClient_.reset();
    socketClient_ = std::make_unique<SocketClient>(events_, resolver_);
    socketClient_->OnRegister();
}

SocketClient& CNetworkManager::client(const char* op) {
    if (!socketClient_) throw std::logic_error(std::string("CNetworkManager ") + op + ": call Init first");
    return *socketClient_;
}

bool CNetworkManager::IsConnected() { return client("IsConnected").IsConnected(); }

void CNetworkManager::AddEvent(int eventId, std::shared_ptr<ByteBuffer> byteBuffer) {
    if (!byteBuffer) byteBuffer = std::make_shared<ByteBuffer>();
    events_.push(eventId, std::move(byteBuffer));
}

void CNetworkManager::Update() {
    // One event out at a time under the queue's lock; the scripts run after it is released.
    while (auto event = events_.pop()) {
        engine::LuaState* state = scripts_->luaState();
        if (event->id() != kDataMessage || !state) {
            dispatch(*event);
            continue;
        }
        // This frame and those right behind it reach the receiver from one loop in Lua; one that
        // plain table reads cannot deliver comes back for the general lookup.
        if (auto undelivered = drain_.deliver(*state, event->takeBuffer()))
            callRecieve(recievePath(), std::move(undelivered));
    }
}

void CNetworkManager::dispatch(NetEvent& event) {
    NetScriptSink& lua = *scripts_;
    switch (event.id()) {
    case kDataMessage:
        callRecieve(recievePath(), event.takeBuffer());
        break;
    case static_cast<int>(EProtocolType::Connect):
        lua.OnConnectServer(event.id());
        break;
    case static_cast<int>(EProtocolType::ConnectFailed):
        lua.OnDisconnectServer(event.id());
        break;
    case static_cast<int>(EProtocolType::UserDisconnect):
        client("UserDisconnect").Close();
        lua.OnUserDisconnectServer(event.id());
        break;
    case static_cast<int>(EProtocolType::Exception):
        lua.OnConnectException(reasonOf(event.buffer()));
        break;
    case static_cast<int>(EProtocolType::Reconnect):
        engine::log::info("reconnect success");
        lua.OnReconnectServer(event.id());
        break;
    default:
        break;  // not an event of ours: dropped
    }
}

void CNetworkManager::CallMessageRecieve(const std::string& moudle, const std::string& funcName,
                                         std::shared_ptr<ByteBuffer> buffer) {
    callRecieve(moudle + "." + funcName, std::move(buffer));
}

const std::string& CNetworkManager::recievePath() {
    static const std::string path = std::string(protocolManager) + "." + protocolRecieve;
    return path;
}

void CNetworkManager::callRecieve(std::string_view path, std::shared_ptr<ByteBuffer> buffer) {
    // Looked up for every message and never kept: a script may replace its receiver at any time.
    engine::LuaState* state = scripts_->luaState();
    if (!state || !engine::callFunctionAt(*state, path, std::move(buffer)))
        engine::log::error("Lua function {0} not exists", path);
}

void CNetworkManager::SendConect(const std::string& domainName, int port) {
    client("SendConect").SendConnect(domainName, port);
}

void CNetworkManager::SendReconnect() { client("SendReconnect").ReConnectServer(); }

void CNetworkManager::SendMessage(ByteBuffer& buffer) {
    SocketClient& socket = client("SendMessage");
    buffer.Flush();
    int64_t length = buffer.GetStreamLen();
    ByteBuffer frame;
    if (length > std::numeric_limits<int32_t>::max())
        throw ByteBufferError("ByteBuffer WriteLength, invalid len:" + std::to_string(length));
    frame.WriteLength(static_cast<int32_t>(length));
    frame.WriteBytesWithoutLen(buffer.contents());
    socket.SendMessage(frame);
}

void CNetworkManager::CloseConnect() { client("CloseConnect").Close(); }

}  // namespace quillmoor
