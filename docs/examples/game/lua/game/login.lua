-- The host's login. The request goes to the host activity ("SDKLogin"); its answer comes back as
-- the message "loginCallBack" to the object "~TarnwickSDK", which calls loginEventCall on the
-- table given to InitSDK. Other notices of the host come as "name|payload" to the application
-- object and reach the table given to CSDKMangaer.Init.
local cjson = require "cjson"

local login = { uid = nil, pushToken = nil }

local answers = {}

function answers:loginEventCall(text)
    local ok, account = pcall(cjson.decode, text)
    if not ok or type(account) ~= "table" or not account.uid then
        print("game: the host's login answer makes no sense: " .. text)
        return
    end
    login.uid = account.uid
    print("game: logged in as " .. login.uid)
end

local notices = {}

function notices:pushToken(token)
    login.pushToken = token
    print("game: the host's push token is " .. token)
end

function login.start()
    CSDKMangaer.Init(notices)
    CTarnwickSDK.InitSDK(answers)
    CTarnwickSDK.Login("{}")
    -- A request whose answer the host returns at once.
    print("game: the advertising id is " .. CGameUtil.GetGaId())
end

return login
