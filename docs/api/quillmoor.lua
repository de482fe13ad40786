---@meta
-- Editor annotations of the script API, generated from the bindings by `quillmoor api`.
Bridge = {}
Collections = {}
Engine = {}
Engine.UI = {}

---@class Bridge.Log
Bridge.Log = {}
function Bridge.Log.info(...) end
function Bridge.Log.warn(...) end
function Bridge.Log.error(...) end

---@class Bridge.Profiler
Bridge.Profiler = {}
---@param name string
function Bridge.Profiler.beginSample(name) end
function Bridge.Profiler.endSample() end
---@return string
function Bridge.Profiler.report() end
function Bridge.Profiler.reset() end

---@class BridgeToLua
BridgeToLua = {}
---@return BridgeToLua
function BridgeToLua.New() end
---@param seq Tween.Sequence?
---@param start number
---@param end_ number
---@param time number
---@param setter function?
---@param callback function?
function BridgeToLua.TweenTo(seq, start, end_, time, setter, callback) end
---@param seq Tween.Sequence?
---@param callback function?
function BridgeToLua.TweenCallback(seq, callback) end
---@param seq Tween.Sequence?
---@param val number
function BridgeToLua.TweenInterval(seq, val) end

---@class ByteBuffer
ByteBuffer = {}
---@param bytes string?
---@return ByteBuffer
function ByteBuffer.New(bytes) end
---@return integer
function ByteBuffer:GetStreamLen() end
function ByteBuffer:Close() end
---@param v integer
function ByteBuffer:WriteByte(v) end
---@param v integer
function ByteBuffer:WriteInt(v) end
---@param v boolean
function ByteBuffer:WriteBoolean(v) end
---@param v integer
function ByteBuffer:WriteShort(v) end
---@param v integer
function ByteBuffer:WriteLong(v) end
---@param v number
function ByteBuffer:WriteFloat(v) end
---@param v number
function ByteBuffer:WriteDouble(v) end
---@param v string
function ByteBuffer:WriteString(v) end
---@param v string
function ByteBuffer:WriteBytes(v) end
---@param v string
function ByteBuffer:WriteBytesWithoutLen(v) end
---@param v string
function ByteBuffer:WriteBuffer(v) end
---@return integer
function ByteBuffer:ReadByte() end
---@return integer
function ByteBuffer:ReadInt() end
---@return integer
function ByteBuffer:ReadShort() end
---@return integer
function ByteBuffer:ReadLong() end
---@return boolean
function ByteBuffer:ReadBoolean() end
---@return number
function ByteBuffer:ReadFloat() end
---@return number
function ByteBuffer:ReadDouble() end
---@return string
function ByteBuffer:ReadString() end
---@return string
function ByteBuffer:ReadBytes() end
---@return string
function ByteBuffer:ReadBuffer() end
---@return string
function ByteBuffer:ToBytes() end
function ByteBuffer:Flush() end
---@param s string
---@return integer
function ByteBuffer:StringBytesLen(s) end
---@return integer
function ByteBuffer:ReadLength() end
---@return string?
function ByteBuffer:ReadUTF() end
---@param v string?
function ByteBuffer:WriteUTF(v) end
---@param len integer
---@return integer
function ByteBuffer:WriteLength(len) end

---@class CAfterimage : Engine.Component
---@field isValid boolean
---@field interval number
---@field lifeCycle number
CAfterimage = {}

---@class CAppsFlyerSDK : Engine.Component
CAppsFlyerSDK = {}
function CAppsFlyerSDK.InitSDK() end
---@param param string
function CAppsFlyerSDK.afCustomEvent(param) end
---@param param string
function CAppsFlyerSDK.afCustomEvent2(param) end

---@class CBulletRotate : Engine.Component
CBulletRotate = {}

---@class CDelayCallBack : Engine.Component
CDelayCallBack = {}
---@param go Engine.GameObject?
---@param delay number
---@param assetName string
---@param _lf function?
---@param _lt table?
function CDelayCallBack.AddDelayCallBack(go, delay, assetName, _lf, _lt) end

---@class CGameUtil
---@field DataPath string read-only
---@field AbOriginPath string read-only
---@field LuaPath string read-only
---@field IsWifi boolean read-only
---@field NetAvailable boolean read-only
CGameUtil = {}
---@return CGameUtil
function CGameUtil.New() end
---@return string
function CGameUtil.AppContentPath() end
---@return string
function CGameUtil.BehaviacExportedFilePath() end
---@param path string
---@return string
function CGameUtil.GetFileText(path) end
---@return string
function CGameUtil.GetLocalVersion() end
---@param file string
---@return string
function CGameUtil.Md5file(file) end
---@param file string
---@return integer
function CGameUtil.LenOfFile(file) end
---@param source string
---@return string
function CGameUtil.Md5(source) end
---@param sourceStr string
---@return string
function CGameUtil.HashToMD5Hex(sourceStr) end
---@param str string
---@return string
function CGameUtil.StringToByteArray(str) end
---@param path string
---@param luaFunc function?
---@param lt table?
function CGameUtil.StartLoadResByAsync(path, luaFunc, lt) end
---@param url string
---@param jsonData string
---@param headers Collections.TextDictionary
---@param luaFunc function?
function CGameUtil.DowloadGlobalCfg(url, jsonData, headers, luaFunc) end
---@param url string
---@param jsonData string
---@param headers Collections.TextDictionary
function CGameUtil.CorvelEvent(url, jsonData, headers) end
---@return integer
function CGameUtil.GetPlatform() end
---@return string
function CGameUtil.DeviceID() end
---@return integer
function CGameUtil.GetTimeStamp() end
---@return string
function CGameUtil.GetClientIP() end
function CGameUtil.ObjToGameObject(...) end
---@param module string
---@param func string
---@param args table?
---@return table?
function CGameUtil.CallMethod(module, func, args) end
---@param texture Engine.Texture2D?
---@return any
function CGameUtil.TransToSprite(texture) end
---@param go Engine.GameObject?
---@return boolean
function CGameUtil.IsTouchOnUI(go) end
---@param a integer[]
---@return integer
function CGameUtil.MergeLayer(a) end
---@param dir Vector3
---@param normal Vector3
---@return Vector3
function CGameUtil.Reflect(dir, normal) end
---@param l integer
---@return integer
function CGameUtil.ToLong(l) end
---@param layer1 integer
---@param layer2 integer
---@param isIgnore boolean
function CGameUtil.SetLayerCollision(layer1, layer2, isIgnore) end
---@param luaParams string
---@return string
function CGameUtil.GetProjectParamsMD5(luaParams) end
---@param className string
---@param funcName string
---@param param string
function CGameUtil.CallNativeFunction(className, funcName, param) end
---@param className string
---@param funcName string
---@param param string
---@return string
function CGameUtil.CallNativeFunction2(className, funcName, param) end
---@param t integer
function CGameUtil.NativeShake(t) end
---@return integer
function CGameUtil.GetIPhoneNotchScreenHeight() end
function CGameUtil.GoToFacebook() end
function CGameUtil.ShowSDKLoginUI() end
---@param url string
function CGameUtil.NativeJumpBrowser(url) end
---@return string
function CGameUtil.GetGaId() end
---@return string
function CGameUtil.GetAppsflyerId() end
---@return integer
function CGameUtil.GetSystemLanguage() end
---@param url string
---@param jsonData string
---@param headers Collections.TextDictionary
---@return Engine.WebRequest?
function CGameUtil.GetWWW(url, jsonData, headers) end

---@class CMonsterConfigData
---@field mId integer
---@field mBehaviourTreeName string
---@field mAtkRange number
---@field mPatrolRange number
---@field mIdleWeight1 integer
---@field mIdleWeight2 integer
---@field mIdleWeight3 integer
---@field mPatrolWeight1 integer
---@field mPatrolWeight2 integer
---@field mPatrolWeight3 integer
---@field mTrackWeight1 integer
---@field mTrackWeight2 integer
---@field mTrackWeight3 integer
CMonsterConfigData = {}
---@return CMonsterConfigData
function CMonsterConfigData.New() end

---@class CMonsterUnit : Engine.Agent
---@field mIdleWeight1 integer
---@field mIdleWeight2 integer
---@field mIdleWeight3 integer
---@field mAttackDis number
---@field mAttackWeight1 integer
---@field mAttackWeight2 integer
---@field mAttackWeight3 integer
---@field mSkillCDList number[]
---@field mIsPatrol boolean
---@field mPatrolDis number
---@field mPatrolWeight1 integer
---@field mPatrolWeight2 integer
---@field mPatrolWeight3 integer
---@field mDistance number
---@field mTrackWeight1 integer
---@field mTrackWeight2 integer
---@field mTrackWeight3 integer
CMonsterUnit = {}
---@param value integer
function CMonsterUnit:_set_mAtkCount(value) end
---@return integer
function CMonsterUnit:_get_mAtkCount() end
---@param value integer
function CMonsterUnit:_set_mRandomAtkIndex(value) end
---@return integer
function CMonsterUnit:_get_mRandomAtkIndex() end
---@return integer
function CMonsterUnit:Idle() end
---@return number
function CMonsterUnit:GetCurHPRatio() end
---@param durationTime number
---@return integer
function CMonsterUnit:FlyIntoAir(durationTime) end
---@param index integer
---@return integer
function CMonsterUnit:Attack1(index) end
---@param index integer
---@return integer
function CMonsterUnit:Attack3(index) end
---@param index integer
---@return integer
function CMonsterUnit:Attack2(index) end
---@param index integer
---@return number
function CMonsterUnit:GetSkillCD(index) end
---@return number
function CMonsterUnit:GetAttackCD() end
---@return integer
function CMonsterUnit:CheckDistance() end
---@param index integer
---@return integer
function CMonsterUnit:SetSkillCD(index) end
---@param leftIndex integer
---@param rightIndex integer
function CMonsterUnit:RandomAtkIndex(leftIndex, rightIndex) end
---@param borderWidth integer
---@param borderHeight integer
---@param time1 number
---@param time2 number
---@param time3 number
---@return integer
function CMonsterUnit:FlashToRandomPos(borderWidth, borderHeight, time1, time2, time3) end
---@return integer
function CMonsterUnit:DoPatrol() end
---@return integer
function CMonsterUnit:Track() end
---@param lt table?
---@param configData CMonsterConfigData?
function CMonsterUnit:Init(lt, configData) end

---@class CNetworkManager
---@field Inst CNetworkManager? read-only
CNetworkManager = {}
---@return CNetworkManager
function CNetworkManager.New() end
function CNetworkManager:Init() end
---@return boolean
function CNetworkManager:IsConnected() end
---@param eventId integer
---@param byteBuffer ByteBuffer?
function CNetworkManager:AddEvent(eventId, byteBuffer) end
function CNetworkManager:Update() end
---@param domainName string
---@param port integer
function CNetworkManager:SendConect(domainName, port) end
function CNetworkManager:SendReconnect() end
---@param buffer ByteBuffer
function CNetworkManager:SendMessage(buffer) end
function CNetworkManager:CloseConnect() end

---@class CSDKMangaer
CSDKMangaer = {}
---@param lt table?
function CSDKMangaer.Init(lt) end
---@param param string
function CSDKMangaer.ListenCallBack(param) end

---@class CTarnwickSDK : Engine.Component
CTarnwickSDK = {}
---@param luaT table?
function CTarnwickSDK.InitSDK(luaT) end
---@param param string
function CTarnwickSDK.Login(param) end
---@param param string
function CTarnwickSDK.Pay(param) end
---@param param string
function CTarnwickSDK.ResetPay(param) end
---@param param string
function CTarnwickSDK.createRole(param) end
---@param param string
function CTarnwickSDK.enterGame(param) end
---@param param string
function CTarnwickSDK.updateRoleInfo(param) end
---@param param string
function CTarnwickSDK.ShowAd(param) end
---@param param string
function CTarnwickSDK.bindAccount(param) end
---@param param string
function CTarnwickSDK.SdkService(param) end
---@param param string
function CTarnwickSDK.SDKAppReview(param) end
---@param param string
function CTarnwickSDK.SDKQuestionnaire(param) end
---@param param string
function CTarnwickSDK.SDKNetCheck(param) end
---@param param string
function CTarnwickSDK.GetQuestionnaireBtnShowtype(param) end
function CTarnwickSDK.GetInviteCode() end
---@param inviteCode string
function CTarnwickSDK:GetInviteCodeCall(inviteCode) end
---@param inviteCode string
function CTarnwickSDK.ShareInviteCode(inviteCode) end
---@param inviteCode string
function CTarnwickSDK.CheckInviteCode(inviteCode) end
---@param data string
function CTarnwickSDK:CheckInviteCodeCall(data) end

---@class CTrapJiGuangTa : Engine.Component
---@field delay number
CTrapJiGuangTa = {}
---@param lt table?
function CTrapJiGuangTa:Init(lt) end
---@param fDelay number
function CTrapJiGuangTa:SetJiGuangTaInfo(fDelay) end

---@class CTrapJuChi : Engine.Component
---@field head Engine.Transform?
---@field end Engine.Transform?
---@field juchi Engine.Transform?
---@field width integer
---@field height integer
---@field speed number
---@field dir Vector3
CTrapJuChi = {}
---@param lt table?
function CTrapJuChi:Init(lt) end

---@class CTrapMoFaTa : Engine.Component
---@field delay number
CTrapMoFaTa = {}
---@param lt table?
function CTrapMoFaTa:Init(lt) end
---@param fDelay number
function CTrapMoFaTa:SetMoFaTaInfo(fDelay) end

---@class CTrapPenHuoTa : Engine.Component
---@field leftValid integer
---@field leftDelay number
---@field rightValid integer
---@field rightDelay number
---@field topValid integer
---@field topDelay number
---@field bottomValid integer
---@field bottomDelay number
---@field leftNozzle CUnitComponent?
---@field rightNozzle CUnitComponent?
---@field topNozzle CUnitComponent?
---@field bottomNozzle CUnitComponent?
CTrapPenHuoTa = {}
---@param lt table?
function CTrapPenHuoTa:Init(lt) end
---@param lValid integer
---@param lDelay number
---@param rValid integer
---@param rDelay number
---@param tValid integer
---@param tDelay number
---@param bValid integer
---@param bDelay number
function CTrapPenHuoTa:SetPenHuoTaInfo(lValid, lDelay, rValid, rDelay, tValid, tDelay, bValid, bDelay) end

---@class CUIBase : Engine.Component
---@field luaTab table?
---@field lastClickObject Engine.GameObject?
CUIBase = {}
---@param args table?
function CUIBase:SetOpenCallArgs(args) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
function CUIBase:AddSliderOnValueChanged(go, luaFunc, lt) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
function CUIBase:AddToggleOnVlaueChanged(go, luaFunc, lt) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
function CUIBase:AddDropdownOnValueChanged(go, luaFunc, lt) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
function CUIBase:AddInputFieldOnValueChanged(go, luaFunc, lt) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
---@param soundName string?
function CUIBase:AddClick(go, luaFunc, lt, soundName) end
---@param go Engine.GameObject?
function CUIBase:RemoveClick(go) end
---@param go Engine.GameObject?
---@param luaFunc function?
---@param lt table?
function CUIBase:AddEndEdit(go, luaFunc, lt) end

---@class CUMengSDK
CUMengSDK = {}
---@return CUMengSDK
function CUMengSDK.New() end
function CUMengSDK.InitSDK() end
---@param str string
function CUMengSDK.CustomEvent(str) end
---@param str string
function CUMengSDK.FinishLevel(str) end
---@param str string
function CUMengSDK.StartLevel(str) end
---@param str string
function CUMengSDK.FailLevel(str) end
---@param price number
---@param paySource integer
---@param productName string
---@param diamondNum integer
function CUMengSDK.Pay(price, paySource, productName, diamondNum) end
---@param str string
function CUMengSDK.SetPlayerLevel(str) end

---@class CUnitComponent : Engine.Component
---@field mRenderer Engine.Renderer?
CUnitComponent = {}
---@param lt table?
function CUnitComponent:Init(lt) end
---@param rimLightPower number
---@param rimLightTime number
function CUnitComponent:SetRimLight(rimLightPower, rimLightTime) end
---@param col Color
---@param debuffPower number
---@param durationTime number
---@param type integer
function CUnitComponent:AddDebuffInfo(col, debuffPower, durationTime, type) end
---@param alpha number
function CUnitComponent:SetAlpha(alpha) end

---@class ClickEffect : EventSender
---@field type integer
---@field scaleTo number
---@field scaleDownTime number
---@field scaleUpTime number
---@field flashStartColor Color
---@field flashEndColor Color
---@field flashBackgroundView Engine.UI.ScrollRect?
---@field flashTime number
ClickEffect = {}
---@param eventData Engine.UI.PointerEventData
function ClickEffect:OnPointerDown(eventData) end
---@param eventData Engine.UI.PointerEventData
function ClickEffect:OnPointerUp(eventData) end
---@param eventData Engine.UI.PointerEventData
function ClickEffect:OnBeginDrag(eventData) end
---@param eventData Engine.UI.PointerEventData
function ClickEffect:OnDrag(eventData) end
---@param eventData Engine.UI.PointerEventData
function ClickEffect:OnEndDrag(eventData) end
---@param type integer
function ClickEffect:SetType(type) end

---@class ClickEffect.Type
ClickEffect.Type = {}
ClickEffect.Type.None = 0
ClickEffect.Type.Scale = 1
ClickEffect.Type.Flash = 2

---@class Collections.TextDictionary
---@field count integer read-only
Collections.TextDictionary = {}
---@return Collections.TextDictionary
function Collections.TextDictionary.New() end
---@param key string
---@param value string
function Collections.TextDictionary:set(key, value) end
---@param key string
---@return string?
function Collections.TextDictionary:get(key) end
---@param key string
---@return boolean
function Collections.TextDictionary:remove(key) end
---@param key string
---@return boolean
function Collections.TextDictionary:containsKey(key) end
function Collections.TextDictionary:clear() end
---@return string[]
function Collections.TextDictionary:keys() end

---@class Colors
Colors = {}
---@param color Color
---@return string
function Colors.color2hex(color) end
---@param hex string
---@return Color
function Colors.hex2color(hex) end

---@class DoTweenHelper
DoTweenHelper = {}
---@return DoTweenHelper
function DoTweenHelper.New() end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param luafunc function?
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:MoveXYZ(go, endvalue, etype, duration, luafunc, isFrom) end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param delay number
---@param luafunc function?
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:DelayMoveXYZ(go, endvalue, etype, duration, delay, luafunc, isFrom) end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param luafunc function?
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:LocalMove(go, endvalue, etype, duration, luafunc, isFrom) end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param luafunc function?
---@param loopNum integer
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:LocalMoveLoop(go, endvalue, etype, duration, luafunc, loopNum, isFrom) end
---@param go Engine.GameObject?
---@param endValue Vector3
---@param eType integer
---@param duration number
---@param loopNum integer
---@param luaFunc function?
---@return Tween.Tweener?
function DoTweenHelper:RotateLoop(go, endValue, eType, duration, loopNum, luaFunc) end
---@param go Engine.GameObject?
---@param endValue Vector3
---@param eType integer
---@param duration number
---@param luaFunc function?
---@return Tween.Tweener?
function DoTweenHelper:Rotate(go, endValue, eType, duration, luaFunc) end
---@param go Engine.GameObject?
---@param endvalue Vector2
---@param etype integer
---@param duration number
---@param luafunc function?
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:Move(go, endvalue, etype, duration, luafunc, isFrom) end
---@param go Engine.GameObject?
---@param start number
---@param end_ number
---@param duration number
---@param delay number
---@param loopNum integer
---@param loopType integer
---@param isFrom boolean?
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:LoopTween(go, start, end_, duration, delay, loopNum, loopType, isFrom, luafunc) end
---@param go Engine.GameObject?
---@param endvalue Vector2
---@param etype integer
---@param duration number
---@param luafunc function?
---@param isFrom boolean?
---@return Tween.Tweener?
function DoTweenHelper:Size(go, endvalue, etype, duration, luafunc, isFrom) end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param delay number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:ScaleXYZ(go, endvalue, etype, duration, delay, luafunc) end
---@param go Engine.GameObject?
---@param endvalue Vector3
---@param etype integer
---@param duration number
---@param delay number
---@param loopNum integer
---@param luafunc function?
---@param lType integer
---@return Tween.Tweener?
function DoTweenHelper:ScaleXYZLoop(go, endvalue, etype, duration, delay, loopNum, luafunc, lType) end
---@param go Engine.GameObject?
---@param endvalue Vector2
---@param etype integer
---@param duration number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:Scale(go, endvalue, etype, duration, luafunc) end
---@param go Engine.GameObject?
---@param endValue Vector2
---@param etype integer
---@param duration number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:DOSizeDelta(go, endValue, etype, duration, luafunc) end
---@param go Engine.GameObject?
---@param endValue number
---@param duration number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:DoValue(go, endValue, duration, luafunc) end
---@param go Engine.GameObject?
---@param to string
---@param duration number
---@param luafunc function?
---@param rich boolean?
---@return Tween.Tweener?
function DoTweenHelper:Text(go, to, duration, luafunc, rich) end
---@param go Engine.GameObject?
---@param to string
---@param duration number
---@param luafunc function?
---@param rich boolean
---@param ease integer
---@return Tween.Tweener?
function DoTweenHelper:ChineseText(go, to, duration, luafunc, rich, ease) end
---@param start number
---@param final number
---@param duration number
---@param updatefunc function?
---@return Tween.Tweener?
function DoTweenHelper:Number(start, final, duration, updatefunc) end
---@param args integer
---@param duration number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:Empty(args, duration, luafunc) end
---@param go Engine.GameObject?
---@param duration number
function DoTweenHelper:FadeOut(go, duration) end
---@param go Engine.GameObject?
---@param duration number
---@param delay number
---@param luafunc function?
function DoTweenHelper:FadeOutDelay(go, duration, delay, luafunc) end
---@param go Engine.GameObject?
---@param duration number
function DoTweenHelper:FadeIn(go, duration) end
---@param go Engine.GameObject?
---@param duration number
---@param strength number
---@return Tween.Tweener?
function DoTweenHelper:ShakePos(go, duration, strength) end
---@param go Engine.GameObject?
---@param duration number
---@param strength number
---@return Tween.Tweener?
function DoTweenHelper:ShakeRotate(go, duration, strength) end
---@param go Engine.GameObject?
---@param to number
---@param duration number
---@param delay number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:FadeGroup(go, to, duration, delay, luafunc) end
---@param go Engine.GameObject?
---@param col Color
---@param duration number
---@param luafunc function?
---@param delay number?
---@return Tween.Tweener?
function DoTweenHelper:TweenColor(go, col, duration, luafunc, delay) end
---@param go Engine.GameObject?
---@param col Color
---@param duration number
---@param loopNum integer
---@param luafunc function?
---@param delay number
---@param lType integer
---@return Tween.Tweener?
function DoTweenHelper:TweenColorLoop(go, col, duration, loopNum, luafunc, delay, lType) end
---@param go Engine.GameObject?
---@param to number
---@param duration number
---@param luafunc function?
---@param delay number?
---@return Tween.Tweener?
function DoTweenHelper:Fade(go, to, duration, luafunc, delay) end
---@param go Engine.GameObject?
---@param to number
---@param duration number
---@param loopNum integer
---@param delay number
---@param luafunc function?
---@return Tween.Tweener?
function DoTweenHelper:FadeLoop(go, to, duration, loopNum, delay, luafunc) end
---@param rtContent Engine.UI.RectTransform?
---@param direction integer
---@param position number
---@param time number
---@param luaFunc function?
function DoTweenHelper:ScrollRectSlideTo(rtContent, direction, position, time, luaFunc) end
---@param go Engine.GameObject?
function DoTweenHelper:Pause(go) end
function DoTweenHelper:KillAll() end
---@param tw Tween.Tween?
function DoTweenHelper:Kill(tw) end

---@class Engine.Agent : Engine.Component
---@field hasTree boolean read-only
---@field treeFile string read-only
Engine.Agent = {}

---@class Engine.Animation : Engine.Component
---@field clip Engine.AnimationClip?
---@field playAutomatically boolean
---@field wrapMode integer
Engine.Animation = {}
---@return integer
function Engine.Animation:getClipCount() end
---@param name string
---@return Engine.AnimationState?
function Engine.Animation:getState(name) end
---@param clip Engine.AnimationClip?
---@param newName string
function Engine.Animation:addClip(clip, newName) end
---@param clipName string
function Engine.Animation:removeClip(clipName) end
---@return boolean
---@overload fun(self: Engine.Animation, animation: string, mode: integer?): boolean
function Engine.Animation:play() end
---@param animation string
---@param fadeLength number?
---@param mode integer?
function Engine.Animation:crossFade(animation, fadeLength, mode) end
---@param animation string
---@param targetWeight number?
---@param fadeLength number?
function Engine.Animation:blend(animation, targetWeight, fadeLength) end
---@param animation string
---@param queue integer?
---@param mode integer?
---@return Engine.AnimationState?
function Engine.Animation:playQueued(animation, queue, mode) end
---@overload fun(self: Engine.Animation, name: string)
function Engine.Animation:stop() end
---@return boolean
---@overload fun(self: Engine.Animation, name: string): boolean
function Engine.Animation:isPlaying() end
function Engine.Animation:sample() end

---@class Engine.AnimationBlendMode
Engine.AnimationBlendMode = {}
Engine.AnimationBlendMode.Blend = 0
Engine.AnimationBlendMode.Additive = 1

---@class Engine.AnimationClip : Engine.Object
---@field length number read-only
---@field frameRate number
---@field wrapMode integer
Engine.AnimationClip = {}

---@class Engine.AnimationState : Engine.Object
---@field clip Engine.AnimationClip? read-only
---@field length number read-only
---@field time number
---@field normalizedTime number
---@field speed number
---@field weight number
---@field enabled boolean
---@field layer integer
---@field wrapMode integer
---@field blendMode integer
Engine.AnimationState = {}

---@class Engine.Animator : Engine.Component
---@field speed number
---@field updateMode integer
---@field layerCount integer read-only
---@field runtimeAnimatorController string
Engine.Animator = {}
---@param name string
---@return integer
function Engine.Animator.stringToHash(name) end
---@param name string|integer
---@param value number
function Engine.Animator:setFloat(name, value) end
---@param name string|integer
---@return number
function Engine.Animator:getFloat(name) end
---@param name string|integer
---@param value integer
function Engine.Animator:setInteger(name, value) end
---@param name string|integer
---@return integer
function Engine.Animator:getInteger(name) end
---@param name string|integer
---@param value boolean
function Engine.Animator:setBool(name, value) end
---@param name string|integer
---@return boolean
function Engine.Animator:getBool(name) end
---@param name string|integer
function Engine.Animator:setTrigger(name) end
---@param name string|integer
function Engine.Animator:resetTrigger(name) end
---@param stateName string|integer
---@param layer integer?
---@param normalizedTime number?
function Engine.Animator:play(stateName, layer, normalizedTime) end
---@param stateName string|integer
---@param duration number
---@param layer integer?
---@param normalizedTime number?
function Engine.Animator:crossFade(stateName, duration, layer, normalizedTime) end
---@param layerIndex integer
---@return Engine.AnimatorStateInfo
function Engine.Animator:getCurrentAnimatorStateInfo(layerIndex) end
---@param layerIndex integer
---@return Engine.AnimatorStateInfo
function Engine.Animator:getNextAnimatorStateInfo(layerIndex) end
---@param layerIndex integer
---@return Engine.AnimatorClipInfo[]
function Engine.Animator:getCurrentAnimatorClipInfo(layerIndex) end
---@param layerIndex integer
---@return boolean
function Engine.Animator:isInTransition(layerIndex) end
---@param layerIndex integer
---@return number
function Engine.Animator:getLayerWeight(layerIndex) end
---@param layerIndex integer
---@param weight number
function Engine.Animator:setLayerWeight(layerIndex, weight) end

---@class Engine.AnimatorClipInfo
---@field clip Engine.AnimationClip? read-only
---@field weight number read-only
Engine.AnimatorClipInfo = {}

---@class Engine.AnimatorStateInfo
---@field name string read-only
---@field nameHash integer read-only
---@field normalizedTime number read-only
---@field length number read-only
---@field speed number read-only
Engine.AnimatorStateInfo = {}
---@param name string
---@return boolean
function Engine.AnimatorStateInfo:isName(name) end

---@class Engine.AnimatorUpdateMode
Engine.AnimatorUpdateMode = {}
Engine.AnimatorUpdateMode.Normal = 0
Engine.AnimatorUpdateMode.UnscaledTime = 1
Engine.AnimatorUpdateMode.AnimatePhysics = 2

---@class Engine.Application
---@field version string read-only
---@field identifier string read-only
---@field arguments string[] read-only
---@field platform string read-only
---@field isEditor boolean read-only
---@field persistentDataPath string read-only
---@field dataPath string read-only
---@field streamingAssetsPath string read-only
---@field runInBackground boolean
---@field isFocused boolean read-only
---@field isHeadless boolean read-only
---@field targetFrameRate integer
---@field sleepTimeout integer
Engine.Application = {}
Engine.Application.kNeverSleep = -1
Engine.Application.kSystemSleepSetting = -2
---@overload fun(arg1: integer)
function Engine.Application.quit() end
---@param callback function?
function Engine.Application.addLogMessageReceived(callback) end
---@param callback function?
function Engine.Application.removeLogMessageReceived(callback) end
---@param callback function?
function Engine.Application.addLowMemory(callback) end
---@param callback function?
function Engine.Application.removeLowMemory(callback) end
---@param callback function?
---@return boolean
function Engine.Application.requestAdvertisingIdentifierAsync(callback) end

---@class Engine.AssetBundle : Engine.Object
---@field path string read-only
Engine.AssetBundle = {}
---@param path string
---@return Engine.AssetBundleRequest?
function Engine.AssetBundle.loadFromFileAsync(path) end
---@return string[]
function Engine.AssetBundle:assetNames() end
---@param name string
---@return boolean
function Engine.AssetBundle:contains(name) end
---@param name string
---@param typeName string?
---@return Engine.Object?
function Engine.AssetBundle:loadAsset(name, typeName) end
---@param typeName string?
---@return Engine.Object[]?
function Engine.AssetBundle:loadAllAssets(typeName) end
function Engine.AssetBundle:unload() end

---@class Engine.AssetBundleManifest : Engine.Object
Engine.AssetBundleManifest = {}
---@param path string
---@return Engine.AssetBundleManifest?
function Engine.AssetBundleManifest.loadFromFile(path) end
---@return string[]
function Engine.AssetBundleManifest:getAllAssetBundles() end
---@param assetBundleName string
---@return string[]
function Engine.AssetBundleManifest:getAllDependencies(assetBundleName) end
---@param assetBundleName string
---@return string[]
function Engine.AssetBundleManifest:getDirectDependencies(assetBundleName) end
---@param assetBundleName string
---@return string
function Engine.AssetBundleManifest:getAssetBundleHash(assetBundleName) end

---@class Engine.AssetBundleRequest : Engine.AsyncOperation
---@field path string read-only
---@field assetBundle Engine.AssetBundle? read-only
---@field error string read-only
Engine.AssetBundleRequest = {}

---@class Engine.AsyncOperation
---@field isDone boolean read-only
---@field progress number read-only
Engine.AsyncOperation = {}

---@class Engine.AudioClip : Engine.Object
---@field length number read-only
---@field samples integer read-only
---@field channels integer read-only
---@field frequency integer read-only
Engine.AudioClip = {}
---@param name string
---@param lengthSamples integer
---@param channels integer
---@param frequency integer
---@param stream boolean
---@param pcmReaderCallback function?
---@param pcmSetPositionCallback (fun(integer))?
---@return any
function Engine.AudioClip.Create(name, lengthSamples, channels, frequency, stream, pcmReaderCallback, pcmSetPositionCallback) end

---@class Engine.AudioListener : Engine.Component
---@field volume number
---@field pause boolean
Engine.AudioListener = {}

---@class Engine.AudioSource : Engine.Component
---@field clip any
---@field isPlaying boolean read-only
---@field time number
---@field loop boolean
---@field volume number
---@field pitch number
---@field mute boolean
---@field panStereo number
---@field spatialBlend number
---@field priority integer
---@field playOnAwake boolean
---@field minDistance number
---@field maxDistance number
Engine.AudioSource = {}
function Engine.AudioSource:play() end
---@param delay number
function Engine.AudioSource:playDelayed(delay) end
---@param clip Engine.AudioClip?
---@param volumeScale number?
function Engine.AudioSource:playOneShot(clip, volumeScale) end
function Engine.AudioSource:stop() end
function Engine.AudioSource:pause() end
function Engine.AudioSource:unPause() end

---@class Engine.Bounds
---@field center Vector3
---@field extents Vector3
---@field size Vector3
---@field min Vector3 read-only
---@field max Vector3 read-only
Engine.Bounds = {}
---@param center Vector3
---@param size Vector3
---@return Engine.Bounds
function Engine.Bounds.New(center, size) end
---@param point Vector3
---@return boolean
function Engine.Bounds:contains(point) end
---@param bounds Engine.Bounds
---@return boolean
function Engine.Bounds:intersects(bounds) end
---@param point Vector3
function Engine.Bounds:encapsulate(point) end

---@class Engine.BoxCollider : Engine.Collider
---@field center Vector3
---@field size Vector3
Engine.BoxCollider = {}

---@class Engine.Camera : Engine.Component
---@field clearFlags integer
---@field backgroundColor Color
---@field orthographic boolean
---@field orthographicSize number
---@field fieldOfView number
---@field nearClipPlane number
---@field farClipPlane number
---@field cullingMask integer
---@field depth number
---@field rect Rect
---@field targetTexture any
---@field targetSize Vector2 read-only
---@field pixelRect Rect read-only
---@field aspect number read-only
---@field main Engine.Camera? read-only
---@field allCameras Engine.Camera[]? read-only
---@field allCamerasCount integer read-only
Engine.Camera = {}
Engine.Camera.PreCull = 0
Engine.Camera.PreRender = 1
Engine.Camera.PostRender = 2
---@param position Vector3
---@return Vector3
function Engine.Camera:worldToScreenPoint(position) end
---@param position Vector3
---@return Vector3
function Engine.Camera:screenToWorldPoint(position) end
---@param position Vector3
---@return Vector3
function Engine.Camera:worldToViewportPoint(position) end
---@param position Vector3
---@return Vector3
function Engine.Camera:viewportToWorldPoint(position) end
---@param position Vector3
---@return Engine.Ray
function Engine.Camera:screenPointToRay(position) end
---@param position Vector3
---@return Engine.Ray
function Engine.Camera:viewportPointToRay(position) end
---@param moment integer
---@param callback (fun(Engine.Camera?))?
---@return integer
function Engine.Camera.addCallback(moment, callback) end
---@param id integer
---@return boolean
function Engine.Camera.removeCallback(id) end

---@class Engine.CameraClearFlags
Engine.CameraClearFlags = {}
Engine.CameraClearFlags.Skybox = 1
Engine.CameraClearFlags.SolidColor = 2
Engine.CameraClearFlags.Depth = 3
Engine.CameraClearFlags.Nothing = 4

---@class Engine.CapsuleCollider : Engine.Collider
---@field center Vector3
---@field radius number
---@field height number
---@field direction integer
Engine.CapsuleCollider = {}

---@class Engine.CharacterController : Engine.Collider
---@field center Vector3
---@field height number
---@field radius number
---@field slopeLimit number
---@field stepOffset number
---@field skinWidth number
---@field minMoveDistance number
---@field isGrounded boolean read-only
---@field collisionFlags integer read-only
---@field velocity Vector3 read-only
Engine.CharacterController = {}
---@param motion Vector3
---@return integer
function Engine.CharacterController:move(motion) end
---@param speed Vector3
---@return boolean
function Engine.CharacterController:simpleMove(speed) end

---@class Engine.Collider : Engine.Component
---@field isTrigger boolean
---@field attachedRigidbody Engine.Rigidbody? read-only
---@field bounds Engine.Bounds read-only
Engine.Collider = {}

---@class Engine.Collision
---@field collider Engine.Collider? read-only
---@field rigidbody Engine.Rigidbody? read-only
---@field gameObject Engine.GameObject? read-only
---@field transform Engine.Transform? read-only
---@field contacts Engine.ContactPoint[] read-only
---@field contactCount integer read-only
---@field relativeVelocity Vector3 read-only
---@field impulse Vector3 read-only
Engine.Collision = {}
---@param index integer
---@return Engine.ContactPoint
function Engine.Collision:getContact(index) end

---@class Engine.CollisionFlags
Engine.CollisionFlags = {}
Engine.CollisionFlags.None = 0
Engine.CollisionFlags.Sides = 1
Engine.CollisionFlags.Above = 2
Engine.CollisionFlags.Below = 4

---@class Engine.Component : Engine.Object
---@field gameObject Engine.GameObject? read-only
---@field transform Engine.Transform? read-only
---@field enabled boolean
---@field isActiveAndEnabled boolean read-only
Engine.Component = {}

---@class Engine.ContactPoint
---@field point Vector3 read-only
---@field normal Vector3 read-only
---@field separation number read-only
---@field thisCollider Engine.Collider? read-only
---@field otherCollider Engine.Collider? read-only
Engine.ContactPoint = {}

---@class Engine.ControllerHit
---@field controller Engine.CharacterController? read-only
---@field collider Engine.Collider? read-only
---@field gameObject Engine.GameObject? read-only
---@field transform Engine.Transform? read-only
---@field rigidbody Engine.Rigidbody? read-only
---@field point Vector3 read-only
---@field normal Vector3 read-only
---@field moveDirection Vector3 read-only
---@field moveLength number read-only
Engine.ControllerHit = {}

---@class Engine.DeviceInfo
---@field deviceModel string read-only
---@field deviceName string read-only
---@field deviceUniqueIdentifier string read-only
---@field operatingSystem string read-only
---@field systemMemorySize integer read-only
---@field processorCount integer read-only
---@field processorType string read-only
---@field graphicsDeviceName string read-only
---@field graphicsDeviceVendor string read-only
---@field graphicsDeviceVersion string read-only
Engine.DeviceInfo = {}

---@class Engine.FogMode
Engine.FogMode = {}
Engine.FogMode.Linear = 1
Engine.FogMode.Exponential = 2
Engine.FogMode.ExponentialSquared = 3

---@class Engine.ForceMode
Engine.ForceMode = {}
Engine.ForceMode.Force = 0
Engine.ForceMode.Impulse = 1
Engine.ForceMode.VelocityChange = 2
Engine.ForceMode.Acceleration = 5

---@class Engine.GameObject : Engine.Object
---@field transform Engine.Transform? read-only
---@field activeSelf boolean read-only
---@field activeInHierarchy boolean read-only
---@field layer integer
---@field tag string
Engine.GameObject = {}
---@param name string?
---@return Engine.GameObject
function Engine.GameObject.New(name) end
---@param name string
---@return Engine.GameObject?
function Engine.GameObject.find(name) end
---@param value boolean
function Engine.GameObject:setActive(value) end
---@param typeName string
---@return Engine.Component?
function Engine.GameObject:getComponent(typeName) end
---@param typeName string
---@return Engine.Component?
function Engine.GameObject:addComponent(typeName) end
---@param method string
---@param argument string?
---@return boolean
function Engine.GameObject:sendMessage(method, argument) end
---@param type integer
---@return Engine.GameObject?
function Engine.GameObject.CreatePrimitive(type) end

---@class Engine.GltfModel : Engine.Object
---@field meshNames string[] read-only
---@field clipNames string[] read-only
Engine.GltfModel = {}
---@param name string
---@return Engine.AnimationClip?
function Engine.GltfModel:getClip(name) end
---@param parent Engine.Transform?
---@return Engine.GameObject?
function Engine.GltfModel:instantiate(parent) end

---@class Engine.Handheld
Engine.Handheld = {}
function Engine.Handheld.vibrate() end

---@class Engine.Input
---@field touchCount integer read-only
---@field touchSupported boolean read-only
---@field multiTouchEnabled boolean
---@field simulateMouseWithTouches boolean
---@field anyKey boolean read-only
---@field anyKeyDown boolean read-only
---@field mousePosition Vector3 read-only
---@field mouseScrollDelta Vector2 read-only
---@field inputString string read-only
---@field acceleration Vector3 read-only
Engine.Input = {}
---@param key KeyCode or key name
---@return boolean
function Engine.Input.getKey(key) end
---@param key KeyCode or key name
---@return boolean
function Engine.Input.getKeyDown(key) end
---@param key KeyCode or key name
---@return boolean
function Engine.Input.getKeyUp(key) end
---@param button integer
---@return boolean
function Engine.Input.getMouseButton(button) end
---@param button integer
---@return boolean
function Engine.Input.getMouseButtonDown(button) end
---@param button integer
---@return boolean
function Engine.Input.getMouseButtonUp(button) end
---@param axisName string
---@return number
function Engine.Input.getAxis(axisName) end
---@param axisName string
---@return number
function Engine.Input.getAxisRaw(axisName) end
---@param index integer
---@return Engine.Touch?
function Engine.Input.getTouch(index) end

---@class Engine.KeyCode
Engine.KeyCode = {}
Engine.KeyCode.None = 0
Engine.KeyCode.Backspace = 8
Engine.KeyCode.Tab = 9
Engine.KeyCode.Clear = 12
Engine.KeyCode.Return = 13
Engine.KeyCode.Pause = 19
Engine.KeyCode.Escape = 27
Engine.KeyCode.Space = 32
Engine.KeyCode.Exclaim = 33
Engine.KeyCode.DoubleQuote = 34
Engine.KeyCode.Hash = 35
Engine.KeyCode.Dollar = 36
Engine.KeyCode.Ampersand = 38
Engine.KeyCode.Quote = 39
Engine.KeyCode.LeftParen = 40
Engine.KeyCode.RightParen = 41
Engine.KeyCode.Asterisk = 42
Engine.KeyCode.Plus = 43
Engine.KeyCode.Comma = 44
Engine.KeyCode.Minus = 45
Engine.KeyCode.Period = 46
Engine.KeyCode.Slash = 47
Engine.KeyCode.Alpha0 = 48
Engine.KeyCode.Alpha1 = 49
Engine.KeyCode.Alpha2 = 50
Engine.KeyCode.Alpha3 = 51
Engine.KeyCode.Alpha4 = 52
Engine.KeyCode.Alpha5 = 53
Engine.KeyCode.Alpha6 = 54
Engine.KeyCode.Alpha7 = 55
Engine.KeyCode.Alpha8 = 56
Engine.KeyCode.Alpha9 = 57
Engine.KeyCode.Colon = 58
Engine.KeyCode.Semicolon = 59
Engine.KeyCode.Less = 60
Engine.KeyCode.Equals = 61
Engine.KeyCode.Greater = 62
Engine.KeyCode.Question = 63
Engine.KeyCode.At = 64
Engine.KeyCode.LeftBracket = 91
Engine.KeyCode.Backslash = 92
Engine.KeyCode.RightBracket = 93
Engine.KeyCode.Caret = 94
Engine.KeyCode.Underscore = 95
Engine.KeyCode.BackQuote = 96
Engine.KeyCode.A = 97
Engine.KeyCode.B = 98
Engine.KeyCode.C = 99
Engine.KeyCode.D = 100
Engine.KeyCode.E = 101
Engine.KeyCode.F = 102
Engine.KeyCode.G = 103
Engine.KeyCode.H = 104
Engine.KeyCode.I = 105
Engine.KeyCode.J = 106
Engine.KeyCode.K = 107
Engine.KeyCode.L = 108
Engine.KeyCode.M = 109
Engine.KeyCode.N = 110
Engine.KeyCode.O = 111
Engine.KeyCode.P = 112
Engine.KeyCode.Q = 113
Engine.KeyCode.R = 114
Engine.KeyCode.S = 115
Engine.KeyCode.T = 116
Engine.KeyCode.U = 117
Engine.KeyCode.V = 118
Engine.KeyCode.W = 119
Engine.KeyCode.X = 120
Engine.KeyCode.Y = 121
Engine.KeyCode.Z = 122
Engine.KeyCode.Delete = 127
Engine.KeyCode.Keypad0 = 256
Engine.KeyCode.Keypad1 = 257
Engine.KeyCode.Keypad2 = 258
Engine.KeyCode.Keypad3 = 259
Engine.KeyCode.Keypad4 = 260
Engine.KeyCode.Keypad5 = 261
Engine.KeyCode.Keypad6 = 262
Engine.KeyCode.Keypad7 = 263
Engine.KeyCode.Keypad8 = 264
Engine.KeyCode.Keypad9 = 265
Engine.KeyCode.KeypadPeriod = 266
Engine.KeyCode.KeypadDivide = 267
Engine.KeyCode.KeypadMultiply = 268
Engine.KeyCode.KeypadMinus = 269
Engine.KeyCode.KeypadPlus = 270
Engine.KeyCode.KeypadEnter = 271
Engine.KeyCode.KeypadEquals = 272
Engine.KeyCode.UpArrow = 273
Engine.KeyCode.DownArrow = 274
Engine.KeyCode.RightArrow = 275
Engine.KeyCode.LeftArrow = 276
Engine.KeyCode.Insert = 277
Engine.KeyCode.Home = 278
Engine.KeyCode.End = 279
Engine.KeyCode.PageUp = 280
Engine.KeyCode.PageDown = 281
Engine.KeyCode.F1 = 282
Engine.KeyCode.F2 = 283
Engine.KeyCode.F3 = 284
Engine.KeyCode.F4 = 285
Engine.KeyCode.F5 = 286
Engine.KeyCode.F6 = 287
Engine.KeyCode.F7 = 288
Engine.KeyCode.F8 = 289
Engine.KeyCode.F9 = 290
Engine.KeyCode.F10 = 291
Engine.KeyCode.F11 = 292
Engine.KeyCode.F12 = 293
Engine.KeyCode.F13 = 294
Engine.KeyCode.F14 = 295
Engine.KeyCode.F15 = 296
Engine.KeyCode.Numlock = 300
Engine.KeyCode.CapsLock = 301
Engine.KeyCode.ScrollLock = 302
Engine.KeyCode.RightShift = 303
Engine.KeyCode.LeftShift = 304
Engine.KeyCode.RightControl = 305
Engine.KeyCode.LeftControl = 306
Engine.KeyCode.RightAlt = 307
Engine.KeyCode.LeftAlt = 308
Engine.KeyCode.RightCommand = 309
Engine.KeyCode.LeftCommand = 310
Engine.KeyCode.Help = 315
Engine.KeyCode.Print = 316
Engine.KeyCode.SysReq = 317
Engine.KeyCode.Break = 318
Engine.KeyCode.Menu = 319
Engine.KeyCode.Mouse0 = 323
Engine.KeyCode.Mouse1 = 324
Engine.KeyCode.Mouse2 = 325
Engine.KeyCode.Mouse3 = 326
Engine.KeyCode.Mouse4 = 327
Engine.KeyCode.Mouse5 = 328
Engine.KeyCode.Mouse6 = 329

---@class Engine.Light : Engine.Component
---@field type integer
---@field color Color
---@field intensity number
---@field range number
---@field spotAngle number
---@field cullingMask integer
Engine.Light = {}

---@class Engine.LightType
Engine.LightType = {}
Engine.LightType.Spot = 0
Engine.LightType.Directional = 1
Engine.LightType.Point = 2

---@class Engine.LightmapData
---@field lightmapColor any
---@field lightmapDir any
Engine.LightmapData = {}
---@return Engine.LightmapData
function Engine.LightmapData.New() end

---@class Engine.LightmapSettings
---@field lightmaps Engine.LightmapData[]
---@field lightmapsMode integer
Engine.LightmapSettings = {}

---@class Engine.LightmapsMode
Engine.LightmapsMode = {}
Engine.LightmapsMode.NonDirectional = 0
Engine.LightmapsMode.CombinedDirectional = 1

---@class Engine.LineAlignment
Engine.LineAlignment = {}
Engine.LineAlignment.View = 0
Engine.LineAlignment.TransformZ = 1

---@class Engine.LineRenderer : Engine.Renderer
---@field positionCount integer
---@field useWorldSpace boolean
---@field loop boolean
---@field alignment integer
---@field startWidth number
---@field endWidth number
---@field widthMultiplier number
---@field startColor Color
---@field endColor Color
Engine.LineRenderer = {}
---@param index integer
---@param position Vector3
function Engine.LineRenderer:setPosition(index, position) end
---@param index integer
---@return Vector3
function Engine.LineRenderer:getPosition(index) end
---@param positions Vector3[]
function Engine.LineRenderer:setPositions(positions) end
---@return Vector3[]
function Engine.LineRenderer:getPositions() end

---@class Engine.LogType
Engine.LogType = {}
Engine.LogType.Debug = 0
Engine.LogType.Info = 1
Engine.LogType.Warning = 2
Engine.LogType.Error = 3

---@class Engine.Logger
Engine.Logger = {}
function Engine.Logger.info(...) end
function Engine.Logger.warn(...) end
function Engine.Logger.error(...) end
function Engine.Logger.setFilter(...) end

---@class Engine.Material : Engine.Object
---@field shaderName string
---@field shader any
---@field renderQueue integer
---@field color Color
---@field mainTexture any
Engine.Material = {}
---@param shaderName string
---@return Engine.Material
function Engine.Material.New(shaderName) end
---@param source Engine.Material?
---@return any
function Engine.Material.Copy(source) end
---@param name string
---@return boolean
function Engine.Material:hasProperty(name) end
---@param name string
---@return number
function Engine.Material:getFloat(name) end
---@param name string
---@param value number
function Engine.Material:setFloat(name, value) end
---@param name string
---@return Color
function Engine.Material:getColor(name) end
---@param name string
---@param value Color
function Engine.Material:setColor(name, value) end
---@param name string
---@return Vector4
function Engine.Material:getVector(name) end
---@param name string
---@param value Vector4
function Engine.Material:setVector(name, value) end
---@param name string
---@return any
function Engine.Material:getTexture(name) end
---@param name string
---@param texture Engine.Texture2D?
function Engine.Material:setTexture(name, texture) end
---@param name string
---@return Vector2
function Engine.Material:getTextureScale(name) end
---@param name string
---@param scale Vector2
function Engine.Material:setTextureScale(name, scale) end
---@param name string
---@return Vector2
function Engine.Material:getTextureOffset(name) end
---@param name string
---@param offset Vector2
function Engine.Material:setTextureOffset(name, offset) end

---@class Engine.Mesh : Engine.Object
---@field vertexCount integer read-only
---@field vertices Vector3[]
---@field normals Vector3[]
---@field uv Vector2[]
---@field uv2 Vector2[]
---@field colors Color[]
---@field triangles integer[]
---@field blendShapeCount integer read-only
---@field subMeshCount integer
---@field bounds Engine.Bounds
Engine.Mesh = {}
---@param name string?
---@return Engine.Mesh
function Engine.Mesh.New(name) end
---@param shapeIndex integer
---@return string
function Engine.Mesh:getBlendShapeName(shapeIndex) end
---@param blendShapeName string
---@return integer
function Engine.Mesh:getBlendShapeIndex(blendShapeName) end
---@param shapeName string
---@param deltaVertices Vector3[]
---@param deltaNormals Vector3[]?
function Engine.Mesh:addBlendShape(shapeName, deltaVertices, deltaNormals) end
function Engine.Mesh:clearBlendShapes() end
---@param triangles integer[]
---@param subMesh integer?
function Engine.Mesh:setTriangles(triangles, subMesh) end
---@param subMesh integer?
---@return integer[]
function Engine.Mesh:getTriangles(subMesh) end
---@param indices integer[]
---@param topology integer
---@param subMesh integer?
function Engine.Mesh:setIndices(indices, topology, subMesh) end
---@param subMesh integer?
---@return integer[]
function Engine.Mesh:getIndices(subMesh) end
---@param subMesh integer?
---@return integer
function Engine.Mesh:getTopology(subMesh) end
function Engine.Mesh:recalculateNormals() end
function Engine.Mesh:recalculateBounds() end
function Engine.Mesh:clear() end

---@class Engine.MeshCollider : Engine.Collider
---@field convex boolean
---@field vertices Vector3[]
---@field triangles integer[]
Engine.MeshCollider = {}
---@param vertices Vector3[]
---@param triangles integer[]
function Engine.MeshCollider:setMesh(vertices, triangles) end

---@class Engine.MeshFilter : Engine.Component
---@field mesh any
---@field sharedMesh any
Engine.MeshFilter = {}

---@class Engine.MeshRenderer : Engine.Renderer
Engine.MeshRenderer = {}

---@class Engine.MeshTopology
Engine.MeshTopology = {}
Engine.MeshTopology.Triangles = 0
Engine.MeshTopology.Lines = 1
Engine.MeshTopology.LineStrip = 2
Engine.MeshTopology.Points = 3

---@class Engine.Object
---@field name string
---@field instanceId integer read-only
---@field hideFlags integer
Engine.Object = {}
---@param object Engine.Object?
function Engine.Object.destroy(object) end
---@param object Engine.Object?
function Engine.Object.destroyImmediate(object) end
---@param object Engine.GameObject?
function Engine.Object.dontDestroyOnLoad(object) end
---@param original Engine.GameObject
---@param parent Engine.Transform?
---@return Engine.GameObject?
function Engine.Object.instantiate(original, parent) end

---@class Engine.ObjectTemplate : Engine.Object
Engine.ObjectTemplate = {}
---@param parent Engine.Transform?
---@return Engine.GameObject?
function Engine.ObjectTemplate:instantiate(parent) end

---@class Engine.ParticleSystem : Engine.Component
---@field isPlaying boolean read-only
---@field isPaused boolean read-only
---@field isStopped boolean read-only
---@field isEmitting boolean read-only
---@field particleCount integer read-only
---@field time number read-only
---@field playbackSpeed number
---@field duration number
---@field loop boolean
---@field prewarm boolean
---@field startDelay number
---@field startLifetime number
---@field startSpeed number
---@field startSize number
---@field startRotation number
---@field startColor Color
---@field gravityModifier number
---@field simulationSpace integer
---@field useUnscaledTime boolean
---@field playOnAwake boolean
---@field maxParticles integer
---@field emissionRate number
---@field emissionEnabled boolean
Engine.ParticleSystem = {}
---@param withChildren boolean?
function Engine.ParticleSystem:play(withChildren) end
---@param withChildren boolean?
---@param stopBehavior integer?
function Engine.ParticleSystem:stop(withChildren, stopBehavior) end
---@param withChildren boolean?
function Engine.ParticleSystem:pause(withChildren) end
---@param withChildren boolean?
function Engine.ParticleSystem:clear(withChildren) end
---@param t number
---@param withChildren boolean?
---@param restart boolean?
function Engine.ParticleSystem:simulate(t, withChildren, restart) end
---@param withChildren boolean?
---@return boolean
function Engine.ParticleSystem:isAlive(withChildren) end

---@class Engine.ParticleSystemRenderMode
Engine.ParticleSystemRenderMode = {}
Engine.ParticleSystemRenderMode.Billboard = 0
Engine.ParticleSystemRenderMode.Stretch = 1
Engine.ParticleSystemRenderMode.HorizontalBillboard = 2
Engine.ParticleSystemRenderMode.VerticalBillboard = 3
Engine.ParticleSystemRenderMode.Mesh = 4

---@class Engine.ParticleSystemRenderer : Engine.Renderer
---@field renderMode integer
---@field lengthScale number
---@field speedScale number
---@field sortingFudge number
Engine.ParticleSystemRenderer = {}

---@class Engine.ParticleSystemSimulationSpace
Engine.ParticleSystemSimulationSpace = {}
Engine.ParticleSystemSimulationSpace.Local = 0
Engine.ParticleSystemSimulationSpace.World = 1

---@class Engine.ParticleSystemStopBehavior
Engine.ParticleSystemStopBehavior = {}
Engine.ParticleSystemStopBehavior.StopEmittingAndClear = 0
Engine.ParticleSystemStopBehavior.StopEmitting = 1

---@class Engine.Physics
---@field gravity Vector3
---@field queriesHitTriggers boolean
Engine.Physics = {}
Engine.Physics.AllLayers = -1
---@param origin Vector3
---@param direction Vector3
---@param maxDistance number?
---@param layerMask integer?
---@param queryTriggerInteraction integer?
---@return object
function Engine.Physics.raycast(origin, direction, maxDistance, layerMask, queryTriggerInteraction) end
---@param origin Vector3
---@param direction Vector3
---@param maxDistance number?
---@param layerMask integer?
---@param queryTriggerInteraction integer?
---@return Engine.RaycastHit[]
function Engine.Physics.raycastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction) end
---@param origin Vector3
---@param radius number
---@param direction Vector3
---@param maxDistance number?
---@param layerMask integer?
---@param queryTriggerInteraction integer?
---@return object
function Engine.Physics.sphereCast(origin, radius, direction, maxDistance, layerMask, queryTriggerInteraction) end
---@param center Vector3
---@param radius number
---@param layerMask integer?
---@param queryTriggerInteraction integer?
---@return Engine.Collider[]?
function Engine.Physics.overlapSphere(center, radius, layerMask, queryTriggerInteraction) end
---@param center Vector3
---@param halfExtents Vector3
---@param orientation Quaternion?
---@param layerMask integer?
---@param queryTriggerInteraction integer?
---@return Engine.Collider[]?
function Engine.Physics.overlapBox(center, halfExtents, orientation, layerMask, queryTriggerInteraction) end
---@param layer1 integer
---@param layer2 integer
---@param ignore boolean?
function Engine.Physics.ignoreLayerCollision(layer1, layer2, ignore) end
---@param layer1 integer
---@param layer2 integer
---@return boolean
function Engine.Physics.getIgnoreLayerCollision(layer1, layer2) end

---@class Engine.PlayMode
Engine.PlayMode = {}
Engine.PlayMode.StopSameLayer = 0
Engine.PlayMode.StopAll = 1

---@class Engine.PolygonCollider2D : Engine.Component
---@field pathCount integer
---@field points Vector2[]
---@field offset Vector2
Engine.PolygonCollider2D = {}
---@param index integer
---@return Vector2[]
function Engine.PolygonCollider2D:getPath(index) end
---@param index integer
---@param points Vector2[]
function Engine.PolygonCollider2D:setPath(index, points) end

---@class Engine.Prefs
Engine.Prefs = {}
---@param key string
---@return boolean
function Engine.Prefs.hasKey(key) end
---@param key string
function Engine.Prefs.deleteKey(key) end
function Engine.Prefs.deleteAll() end
---@param key string
---@param fallback integer?
---@return integer
function Engine.Prefs.getInt(key, fallback) end
---@param key string
---@param value integer
function Engine.Prefs.setInt(key, value) end
---@param key string
---@param fallback number?
---@return number
function Engine.Prefs.getFloat(key, fallback) end
---@param key string
---@param value number
function Engine.Prefs.setFloat(key, value) end
---@param key string
---@param fallback string?
---@return string
function Engine.Prefs.getString(key, fallback) end
---@param key string
---@param value string
function Engine.Prefs.setString(key, value) end
---@return boolean
function Engine.Prefs.save() end

---@class Engine.PrimitiveType
Engine.PrimitiveType = {}
Engine.PrimitiveType.Sphere = 0
Engine.PrimitiveType.Capsule = 1
Engine.PrimitiveType.Cylinder = 2
Engine.PrimitiveType.Cube = 3
Engine.PrimitiveType.Plane = 4
Engine.PrimitiveType.Quad = 5

---@class Engine.QualitySettings
---@field vSyncCount integer
---@field antiAliasing integer
---@field shadowDistance number
Engine.QualitySettings = {}
---@return string[]
function Engine.QualitySettings.getNames() end
---@return integer
function Engine.QualitySettings.getQualityLevel() end
---@param index integer
---@param applyExpensiveChanges boolean?
function Engine.QualitySettings.setQualityLevel(index, applyExpensiveChanges) end

---@class Engine.QueryTriggerInteraction
Engine.QueryTriggerInteraction = {}
Engine.QueryTriggerInteraction.UseGlobal = 0
Engine.QueryTriggerInteraction.Ignore = 1
Engine.QueryTriggerInteraction.Collide = 2

---@class Engine.QueueMode
Engine.QueueMode = {}
Engine.QueueMode.CompleteOthers = 0
Engine.QueueMode.PlayNow = 1

---@class Engine.Ray
---@field origin Vector3
---@field direction Vector3
Engine.Ray = {}
---@param origin Vector3
---@param direction Vector3
---@return Engine.Ray
function Engine.Ray.New(origin, direction) end
---@param distance number
---@return Vector3
function Engine.Ray:getPoint(distance) end

---@class Engine.RaycastHit
---@field point Vector3 read-only
---@field normal Vector3 read-only
---@field distance number read-only
---@field collider Engine.Collider? read-only
---@field gameObject Engine.GameObject? read-only
---@field transform Engine.Transform? read-only
---@field rigidbody Engine.Rigidbody? read-only
Engine.RaycastHit = {}

---@class Engine.RenderSettings
---@field ambientLight Color
---@field fog boolean
---@field fogMode integer
---@field fogColor Color
---@field fogDensity number
---@field fogStartDistance number
---@field fogEndDistance number
---@field skyHorizonColor Color
---@field skyTopColor Color
Engine.RenderSettings = {}

---@class Engine.RenderTexture : Engine.Object
---@field width integer
---@field height integer
---@field depth integer read-only
Engine.RenderTexture = {}
---@param width integer
---@param height integer
---@param depth integer?
---@return Engine.RenderTexture
function Engine.RenderTexture.New(width, height, depth) end

---@class Engine.Renderer : Engine.Component
---@field material any
---@field sharedMaterial any
---@field materials any[] read-only
---@field sharedMaterials any[]
---@field sortingLayerName string
---@field sortingLayerID integer
---@field sortingOrder integer
---@field lightmapIndex integer
---@field lightmapScaleOffset Vector4
---@field isVisible boolean read-only
---@field bounds Engine.Bounds read-only
Engine.Renderer = {}

---@class Engine.Resources
Engine.Resources = {}
---@param path string
---@param typeName string?
---@return Engine.Object?
function Engine.Resources.load(path, typeName) end
---@param path string
---@param typeName string?
---@return Engine.Object[]?
function Engine.Resources.loadAll(path, typeName) end

---@class Engine.Rigidbody : Engine.Component
---@field mass number
---@field drag number
---@field angularDrag number
---@field useGravity boolean
---@field isKinematic boolean
---@field constraints integer
---@field velocity Vector3
---@field angularVelocity Vector3
---@field position Vector3 read-only
---@field rotation Quaternion read-only
Engine.Rigidbody = {}
---@param force Vector3
---@param mode integer?
function Engine.Rigidbody:addForce(force, mode) end
---@param torque Vector3
---@param mode integer?
function Engine.Rigidbody:addTorque(torque, mode) end
---@param position Vector3
function Engine.Rigidbody:movePosition(position) end
---@param rotation Quaternion
function Engine.Rigidbody:moveRotation(rotation) end
---@return boolean
function Engine.Rigidbody:isSleeping() end
function Engine.Rigidbody:wakeUp() end
function Engine.Rigidbody:sleep() end

---@class Engine.RigidbodyConstraints
Engine.RigidbodyConstraints = {}
Engine.RigidbodyConstraints.None = 0
Engine.RigidbodyConstraints.FreezePositionX = 2
Engine.RigidbodyConstraints.FreezePositionY = 4
Engine.RigidbodyConstraints.FreezePositionZ = 8
Engine.RigidbodyConstraints.FreezeRotationX = 16
Engine.RigidbodyConstraints.FreezeRotationY = 32
Engine.RigidbodyConstraints.FreezeRotationZ = 64
Engine.RigidbodyConstraints.FreezePosition = 14
Engine.RigidbodyConstraints.FreezeRotation = 112
Engine.RigidbodyConstraints.FreezeAll = 126

---@class Engine.Screen
---@field width integer read-only
---@field height integer read-only
---@field dpi number read-only
---@field orientation integer
---@field safeArea Rect read-only
---@field fullScreen boolean
---@field sleepTimeout integer
Engine.Screen = {}

---@class Engine.ScreenOrientation
Engine.ScreenOrientation = {}
Engine.ScreenOrientation.Portrait = 1
Engine.ScreenOrientation.PortraitUpsideDown = 2
Engine.ScreenOrientation.LandscapeLeft = 3
Engine.ScreenOrientation.LandscapeRight = 4
Engine.ScreenOrientation.AutoRotation = 5

---@class Engine.Shader : Engine.Object
Engine.Shader = {}
---@param name string
---@return any
function Engine.Shader.Find(name) end

---@class Engine.SkinnedMeshRenderer : Engine.Renderer
---@field sharedMesh any
---@field bones Engine.Transform[]?
---@field rootBone Engine.Transform?
---@field localBounds Engine.Bounds?
Engine.SkinnedMeshRenderer = {}
---@param index integer
---@return number
function Engine.SkinnedMeshRenderer:getBlendShapeWeight(index) end
---@param index integer
---@param value number
function Engine.SkinnedMeshRenderer:setBlendShapeWeight(index, value) end
---@param mesh Engine.Mesh?
function Engine.SkinnedMeshRenderer:bakeMesh(mesh) end

---@class Engine.SleepTimeout
Engine.SleepTimeout = {}
Engine.SleepTimeout.NeverSleep = -1
Engine.SleepTimeout.SystemSetting = -2

---@class Engine.SortingLayer
---@field id integer read-only
---@field name string read-only
---@field value integer read-only
---@field layers Engine.SortingLayer[] read-only
Engine.SortingLayer = {}
---@param name string
---@return integer
function Engine.SortingLayer.NameToID(name) end
---@param id integer
---@return string
function Engine.SortingLayer.IDToName(id) end
---@param id integer
---@return integer
function Engine.SortingLayer.GetLayerValueFromID(id) end

---@class Engine.Space
Engine.Space = {}
Engine.Space.World = 0
Engine.Space.Self = 1

---@class Engine.SphereCollider : Engine.Collider
---@field center Vector3
---@field radius number
Engine.SphereCollider = {}

---@class Engine.Sprite : Engine.Object
---@field texture any read-only
---@field rect Rect read-only
---@field pivot Vector2 read-only
---@field pixelsPerUnit number read-only
---@field border Vector4 read-only
Engine.Sprite = {}
---@param texture Engine.Texture2D?
---@param rect Rect
---@param pivot Vector2?
---@param pixelsPerUnit number?
---@param border Vector4?
---@return any
function Engine.Sprite.Create(texture, rect, pivot, pixelsPerUnit, border) end

---@class Engine.SpriteDrawMode
Engine.SpriteDrawMode = {}
Engine.SpriteDrawMode.Simple = 0
Engine.SpriteDrawMode.Sliced = 1

---@class Engine.SpriteRenderer : Engine.Renderer
---@field sprite any
---@field color Color
---@field flipX boolean
---@field flipY boolean
---@field drawMode integer
---@field size Vector2
Engine.SpriteRenderer = {}

---@class Engine.TextAlignment
Engine.TextAlignment = {}
Engine.TextAlignment.Left = 0
Engine.TextAlignment.Center = 1
Engine.TextAlignment.Right = 2

---@class Engine.TextAnchor
Engine.TextAnchor = {}
Engine.TextAnchor.UpperLeft = 0
Engine.TextAnchor.UpperCenter = 1
Engine.TextAnchor.UpperRight = 2
Engine.TextAnchor.MiddleLeft = 3
Engine.TextAnchor.MiddleCenter = 4
Engine.TextAnchor.MiddleRight = 5
Engine.TextAnchor.LowerLeft = 6
Engine.TextAnchor.LowerCenter = 7
Engine.TextAnchor.LowerRight = 8

---@class Engine.TextAsset : Engine.Object
---@field text string read-only
---@field bytes string read-only
Engine.TextAsset = {}

---@class Engine.TextMesh : Engine.Renderer
---@field text string
---@field font string
---@field fontSize integer
---@field characterSize number
---@field lineSpacing number
---@field anchor integer
---@field alignment integer
---@field color Color
---@field richText boolean
Engine.TextMesh = {}

---@class Engine.Texture2D : Engine.Object
---@field width integer read-only
---@field height integer read-only
Engine.Texture2D = {}
---@param width integer
---@param height integer
---@return Engine.Texture2D
function Engine.Texture2D.New(width, height) end
---@param path string
---@return any
function Engine.Texture2D.LoadFromFile(path) end
---@param x integer
---@param y integer
---@return Color
function Engine.Texture2D:getPixel(x, y) end
---@param x integer
---@param y integer
---@param color Color
function Engine.Texture2D:setPixel(x, y, color) end
function Engine.Texture2D:apply() end

---@class Engine.Time
---@field deltaTime number read-only
---@field unscaledDeltaTime number read-only
---@field timeScale number
---@field time number read-only
---@field unscaledTime number read-only
---@field fixedDeltaTime number
---@field fixedTime number read-only
---@field frameCount integer read-only
---@field targetFrameRate integer
Engine.Time = {}

---@class Engine.Touch
---@field fingerId integer read-only
---@field position Vector2 read-only
---@field rawPosition Vector2 read-only
---@field deltaPosition Vector2 read-only
---@field deltaTime number read-only
---@field tapCount integer read-only
---@field phase integer read-only
Engine.Touch = {}

---@class Engine.TouchPhase
Engine.TouchPhase = {}
Engine.TouchPhase.Began = 0
Engine.TouchPhase.Moved = 1
Engine.TouchPhase.Stationary = 2
Engine.TouchPhase.Ended = 3
Engine.TouchPhase.Canceled = 4

---@class Engine.TrailRenderer : Engine.Renderer
---@field time number
---@field minVertexDistance number
---@field emitting boolean
---@field autodestruct boolean
---@field startWidth number
---@field endWidth number
---@field widthMultiplier number
---@field startColor Color
---@field endColor Color
---@field positionCount integer read-only
Engine.TrailRenderer = {}
---@param index integer
---@return Vector3
function Engine.TrailRenderer:getPosition(index) end
function Engine.TrailRenderer:clear() end

---@class Engine.Transform : Engine.Component
---@field parent Engine.Transform? read-only
---@field childCount integer read-only
---@field root Engine.Transform? read-only
---@field siblingIndex integer
---@field localPosition Vector3
---@field localRotation Quaternion
---@field localEulerAngles Vector3
---@field localScale Vector3
---@field position Vector3
---@field rotation Quaternion
---@field eulerAngles Vector3
---@field lossyScale Vector3 read-only
Engine.Transform = {}
---@param parent Engine.Transform?
---@param worldPositionStays boolean?
---@return boolean
function Engine.Transform:setParent(parent, worldPositionStays) end
---@param index integer
---@return Engine.Transform?
function Engine.Transform:getChild(index) end
---@param name string
---@return Engine.Transform?
function Engine.Transform:find(name) end
---@param point Vector3
---@return Vector3
function Engine.Transform:transformPoint(point) end
---@param point Vector3
---@return Vector3
function Engine.Transform:inverseTransformPoint(point) end
---@param direction Vector3
---@return Vector3
function Engine.Transform:transformDirection(direction) end
---@param direction Vector3
---@return Vector3
function Engine.Transform:inverseTransformDirection(direction) end
---@param endValue Vector3
---@param duration number
---@return Tween.Tweener?
function Engine.Transform:tweenPosition(endValue, duration) end
---@param endValue Vector3
---@param duration number
---@return Tween.Tweener?
function Engine.Transform:tweenLocalPosition(endValue, duration) end
---@param endAngles Vector3
---@param duration number
---@param rotateMode integer?
---@return Tween.Tweener?
function Engine.Transform:tweenRotation(endAngles, duration, rotateMode) end
---@param endAngles Vector3
---@param duration number
---@param rotateMode integer?
---@return Tween.Tweener?
function Engine.Transform:tweenLocalRotation(endAngles, duration, rotateMode) end
---@param endValue Vector3
---@param duration number
---@return Tween.Tweener?
function Engine.Transform:tweenScale(endValue, duration) end
---@param duration number
---@param strength Vector3
---@param vibrato number?
---@param randomness number?
---@param snapping boolean?
---@param fadeOut boolean?
---@return Tween.Tweener?
function Engine.Transform:shakePosition(duration, strength, vibrato, randomness, snapping, fadeOut) end
---@param duration number
---@param strength Vector3
---@param vibrato number?
---@param randomness number?
---@param snapping boolean?
---@param fadeOut boolean?
---@return Tween.Tweener?
function Engine.Transform:shakeRotation(duration, strength, vibrato, randomness, snapping, fadeOut) end
---@param duration number
---@param strength Vector3
---@param vibrato number?
---@param randomness number?
---@param snapping boolean?
---@param fadeOut boolean?
---@return Tween.Tweener?
function Engine.Transform:shakeScale(duration, strength, vibrato, randomness, snapping, fadeOut) end
---@param points Vector3[]
---@param duration number
---@param pathType integer?
---@param pathMode integer?
---@param closed boolean?
---@return Tween.Tweener?
function Engine.Transform:tweenPath(points, duration, pathType, pathMode, closed) end

---@class Engine.UI.BaseEventData
---@field used boolean read-only
Engine.UI.BaseEventData = {}
function Engine.UI.BaseEventData:use() end

---@class Engine.UI.Button : Engine.UI.Selectable
---@field onClick Engine.UI.UIEvent read-only
Engine.UI.Button = {}
function Engine.UI.Button:press() end

---@class Engine.UI.Canvas : Engine.Component
---@field sortingOrder integer
---@field scaleFactor number
---@field isRootCanvas boolean read-only
---@field renderMode integer
---@field worldCamera Engine.Camera?
---@field planeDistance number
Engine.UI.Canvas = {}
Engine.UI.Canvas.ScreenSpaceOverlay = 0
Engine.UI.Canvas.ScreenSpaceCamera = 1
Engine.UI.Canvas.WorldSpace = 2

---@class Engine.UI.CanvasGroup : Engine.Component
---@field alpha number
---@field interactable boolean
---@field blocksRaycasts boolean
---@field ignoreParentGroups boolean
Engine.UI.CanvasGroup = {}
---@param endValue number
---@param duration number
---@return Tween.Tweener?
function Engine.UI.CanvasGroup:tweenAlpha(endValue, duration) end

---@class Engine.UI.CanvasUpdate
Engine.UI.CanvasUpdate = {}
Engine.UI.CanvasUpdate.Prelayout = 0
Engine.UI.CanvasUpdate.Layout = 1
Engine.UI.CanvasUpdate.PostLayout = 2
Engine.UI.CanvasUpdate.PreRender = 3
Engine.UI.CanvasUpdate.LatePreRender = 4
Engine.UI.CanvasUpdate.MaxUpdateValue = 5

---@class Engine.UI.CanvasUpdateRegistry
Engine.UI.CanvasUpdateRegistry = {}
---@param transform Engine.Transform
---@param rebuild (fun(integer))?
---@return boolean
function Engine.UI.CanvasUpdateRegistry.registerForLayoutRebuild(transform, rebuild) end
---@param transform Engine.Transform
---@param rebuild (fun(integer))?
---@return boolean
function Engine.UI.CanvasUpdateRegistry.registerForGraphicRebuild(transform, rebuild) end
---@return boolean
function Engine.UI.CanvasUpdateRegistry.isRebuildingLayout() end
---@return boolean
function Engine.UI.CanvasUpdateRegistry.isRebuildingGraphics() end

---@class Engine.UI.ContentSizeFitter : Engine.Component
---@field horizontalFit integer
---@field verticalFit integer
Engine.UI.ContentSizeFitter = {}

---@class Engine.UI.Dropdown : Engine.UI.Selectable
---@field value integer
---@field options Engine.UI.Dropdown.OptionData[]
---@field isExpanded boolean read-only
---@field onValueChanged Engine.UI.UIEventInt read-only
Engine.UI.Dropdown = {}
---@param value integer
function Engine.UI.Dropdown:setValueWithoutNotify(value) end
---@param texts string[]
function Engine.UI.Dropdown:addOptions(texts) end
function Engine.UI.Dropdown:clearOptions() end
function Engine.UI.Dropdown:refreshShownValue() end
function Engine.UI.Dropdown:show() end
function Engine.UI.Dropdown:hide() end

---@class Engine.UI.Dropdown.OptionData
---@field text string
---@field image any
Engine.UI.Dropdown.OptionData = {}
---@param text string?
---@return Engine.UI.Dropdown.OptionData
function Engine.UI.Dropdown.OptionData.New(text) end

---@class Engine.UI.EventSystem
---@field currentSelectedGameObject Engine.GameObject?
Engine.UI.EventSystem = {}
---@return boolean
function Engine.UI.EventSystem.isPointerOverGameObject() end
---@param screenPoint Vector2
---@return Engine.UI.RaycastResult[]
function Engine.UI.EventSystem.raycastAll(screenPoint) end

---@class Engine.UI.Graphic : Engine.Component
---@field color Color
---@field raycastTarget boolean
---@field rectTransform Engine.UI.RectTransform? read-only
---@field canvas Engine.UI.Canvas? read-only
---@field depth integer read-only
---@field material any
Engine.UI.Graphic = {}
function Engine.UI.Graphic:setVerticesDirty() end
function Engine.UI.Graphic:setAllDirty() end
---@param endValue Color
---@param duration number
---@return Tween.Tweener?
function Engine.UI.Graphic:tweenColor(endValue, duration) end
---@param endValue number
---@param duration number
---@return Tween.Tweener?
function Engine.UI.Graphic:tweenAlpha(endValue, duration) end

---@class Engine.UI.HorizontalLayoutGroup : Engine.Component
---@field paddingLeft integer
---@field paddingRight integer
---@field paddingTop integer
---@field paddingBottom integer
---@field spacing number
---@field childAlignment integer
---@field childControlWidth boolean
---@field childControlHeight boolean
---@field childForceExpandWidth boolean
---@field childForceExpandHeight boolean
Engine.UI.HorizontalLayoutGroup = {}

---@class Engine.UI.Image : Engine.UI.Graphic
---@field sprite any
---@field type integer
---@field fillMethod integer
---@field fillOrigin integer
---@field fillAmount number
---@field fillClockwise boolean
---@field fillCenter boolean
---@field hasBorder boolean read-only
Engine.UI.Image = {}
function Engine.UI.Image:setNativeSize() end

---@class Engine.UI.Image.FillMethod
Engine.UI.Image.FillMethod = {}
Engine.UI.Image.FillMethod.Horizontal = 0
Engine.UI.Image.FillMethod.Vertical = 1
Engine.UI.Image.FillMethod.Radial90 = 2
Engine.UI.Image.FillMethod.Radial180 = 3
Engine.UI.Image.FillMethod.Radial360 = 4

---@class Engine.UI.Image.Type
Engine.UI.Image.Type = {}
Engine.UI.Image.Type.Simple = 0
Engine.UI.Image.Type.Sliced = 1
Engine.UI.Image.Type.Tiled = 2
Engine.UI.Image.Type.Filled = 3

---@class Engine.UI.InputField : Engine.UI.Selectable
---@field text string
---@field characterLimit integer
---@field contentType integer
---@field lineType integer
---@field multiLine boolean read-only
---@field textComponent Engine.UI.Text?
---@field placeholder Engine.UI.Graphic?
---@field onValidateInput (fun(string, integer, integer): integer)?
---@field caretPosition integer
---@field selectionAnchorPosition integer
---@field selectionFocusPosition integer
---@field selectedText string read-only
---@field caretBlinkRate number
---@field caretWidth integer
---@field caretColor Color
---@field selectionColor Color
---@field isFocused boolean read-only
---@field onValueChanged Engine.UI.UIEventString read-only
---@field onEndEdit Engine.UI.UIEventString read-only
Engine.UI.InputField = {}
---@param text string
function Engine.UI.InputField:setTextWithoutNotify(text) end
function Engine.UI.InputField:selectAll() end
function Engine.UI.InputField:activateInputField() end
function Engine.UI.InputField:deactivateInputField() end

---@class Engine.UI.Outline : Engine.UI.Shadow
Engine.UI.Outline = {}

---@class Engine.UI.PointerEventData : Engine.UI.BaseEventData
---@field pointerId integer read-only
---@field position Vector2 read-only
---@field delta Vector2 read-only
---@field pressPosition Vector2 read-only
---@field scrollDelta Vector2 read-only
---@field pointerCurrentRaycast Engine.UI.RaycastResult read-only
---@field pointerPressRaycast Engine.UI.RaycastResult read-only
---@field pointerEnter Engine.GameObject? read-only
---@field pointerPress Engine.GameObject? read-only
---@field rawPointerPress Engine.GameObject? read-only
---@field pointerDrag Engine.GameObject? read-only
---@field eligibleForClick boolean read-only
---@field dragging boolean read-only
---@field clickCount integer read-only
Engine.UI.PointerEventData = {}
---@return Engine.UI.PointerEventData
function Engine.UI.PointerEventData.New() end

---@class Engine.UI.RawImage : Engine.UI.Graphic
---@field texture any
---@field uvRect Rect
Engine.UI.RawImage = {}
function Engine.UI.RawImage:setNativeSize() end

---@class Engine.UI.RaycastResult
---@field gameObject Engine.GameObject? read-only
---@field distance number read-only
---@field index integer read-only
---@field depth integer read-only
---@field sortingOrder integer read-only
---@field screenPosition Vector2 read-only
---@field worldPosition Vector3 read-only
---@field isValid boolean read-only
Engine.UI.RaycastResult = {}

---@class Engine.UI.RectTransform : Engine.Transform
---@field anchorMin Vector2
---@field anchorMax Vector2
---@field pivot Vector2
---@field sizeDelta Vector2
---@field anchoredPosition Vector2
---@field offsetMin Vector2 read-only
---@field offsetMax Vector2 read-only
---@field rect Rect read-only
Engine.UI.RectTransform = {}
---@param axis integer
---@param size number
function Engine.UI.RectTransform:setSizeWithCurrentAnchors(axis, size) end
function Engine.UI.RectTransform:reapplyDrivenProperties() end
---@param listener (fun(Engine.UI.RectTransform?))?
---@return integer
function Engine.UI.RectTransform.addReapplyDrivenPropertiesListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.RectTransform.removeReapplyDrivenPropertiesListener(id) end
---@param endValue Vector2
---@param duration number
---@return Tween.Tweener?
function Engine.UI.RectTransform:tweenAnchoredPosition(endValue, duration) end
---@param endValue Vector2
---@param duration number
---@return Tween.Tweener?
function Engine.UI.RectTransform:tweenSizeDelta(endValue, duration) end

---@class Engine.UI.ScreenGeometry
Engine.UI.ScreenGeometry = {}
---@param rect Engine.UI.RectTransform
---@param screenPoint Vector2
---@return object
function Engine.UI.ScreenGeometry.screenPointToLocalPointInRectangle(rect, screenPoint) end
---@param rect Engine.UI.RectTransform
---@param screenPoint Vector2
---@return boolean
function Engine.UI.ScreenGeometry.rectangleContainsScreenPoint(rect, screenPoint) end

---@class Engine.UI.ScrollRect : Engine.Component
---@field content Engine.UI.RectTransform?
---@field viewport Engine.UI.RectTransform?
---@field horizontal boolean
---@field vertical boolean
---@field movementType integer
---@field elasticity number
---@field inertia boolean
---@field decelerationRate number
---@field scrollSensitivity number
---@field velocity Vector2
---@field normalizedPosition Vector2
---@field horizontalNormalizedPosition number
---@field verticalNormalizedPosition number
---@field isDragging boolean read-only
---@field onValueChanged Engine.UI.UIEventVector2 read-only
Engine.UI.ScrollRect = {}
function Engine.UI.ScrollRect:stopMovement() end
---@param endValue Vector2
---@param duration number
---@return Tween.Tweener?
function Engine.UI.ScrollRect:tweenNormalizedPosition(endValue, duration) end

---@class Engine.UI.Selectable : Engine.Component
---@field interactable boolean
---@field isInteractable boolean read-only
---@field targetGraphic Engine.UI.Graphic?
Engine.UI.Selectable = {}
function Engine.UI.Selectable:select() end

---@class Engine.UI.Shadow : Engine.Component
---@field effectColor Color
---@field effectDistance Vector2
---@field useGraphicAlpha boolean
Engine.UI.Shadow = {}

---@class Engine.UI.Slider : Engine.UI.Selectable
---@field value number
---@field normalizedValue number
---@field minValue number
---@field maxValue number
---@field wholeNumbers boolean
---@field direction integer
---@field onValueChanged Engine.UI.UIEventFloat read-only
Engine.UI.Slider = {}
---@param value number
function Engine.UI.Slider:setValueWithoutNotify(value) end
---@param endValue number
---@param duration number
---@return Tween.Tweener?
function Engine.UI.Slider:tweenValue(endValue, duration) end

---@class Engine.UI.Text : Engine.UI.Graphic
---@field text string
---@field font string
---@field fontSize integer
---@field lineSpacing number
---@field supportRichText boolean
---@field alignment integer
---@field horizontalOverflow integer
---@field verticalOverflow integer
---@field fontStyle integer
---@field preferredWidth number read-only
---@field preferredHeight number read-only
Engine.UI.Text = {}
---@param endValue string
---@param duration number
---@param richText boolean?
---@param scrambleMode integer?
---@return Tween.Tweener?
function Engine.UI.Text:tweenText(endValue, duration, richText, scrambleMode) end

---@class Engine.UI.Toggle : Engine.UI.Selectable
---@field isOn boolean
---@field graphic Engine.UI.Graphic?
---@field onValueChanged Engine.UI.UIEventBool read-only
Engine.UI.Toggle = {}
---@param value boolean
function Engine.UI.Toggle:setIsOnWithoutNotify(value) end

---@class Engine.UI.UIEvent
---@field listenerCount integer read-only
Engine.UI.UIEvent = {}
---@param listener (fun())?
---@return integer
function Engine.UI.UIEvent:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEvent:removeListener(id) end
function Engine.UI.UIEvent:removeAllListeners() end
function Engine.UI.UIEvent:invoke() end

---@class Engine.UI.UIEventBool
---@field listenerCount integer read-only
Engine.UI.UIEventBool = {}
---@param listener (fun(boolean))?
---@return integer
function Engine.UI.UIEventBool:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEventBool:removeListener(id) end
function Engine.UI.UIEventBool:removeAllListeners() end
---@param value boolean
function Engine.UI.UIEventBool:invoke(value) end

---@class Engine.UI.UIEventFloat
---@field listenerCount integer read-only
Engine.UI.UIEventFloat = {}
---@param listener (fun(number))?
---@return integer
function Engine.UI.UIEventFloat:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEventFloat:removeListener(id) end
function Engine.UI.UIEventFloat:removeAllListeners() end
---@param value number
function Engine.UI.UIEventFloat:invoke(value) end

---@class Engine.UI.UIEventInt
---@field listenerCount integer read-only
Engine.UI.UIEventInt = {}
---@param listener (fun(integer))?
---@return integer
function Engine.UI.UIEventInt:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEventInt:removeListener(id) end
function Engine.UI.UIEventInt:removeAllListeners() end
---@param value integer
function Engine.UI.UIEventInt:invoke(value) end

---@class Engine.UI.UIEventString
---@field listenerCount integer read-only
Engine.UI.UIEventString = {}
---@param listener (fun(string))?
---@return integer
function Engine.UI.UIEventString:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEventString:removeListener(id) end
function Engine.UI.UIEventString:removeAllListeners() end
---@param value string
function Engine.UI.UIEventString:invoke(value) end

---@class Engine.UI.UIEventVector2
---@field listenerCount integer read-only
Engine.UI.UIEventVector2 = {}
---@param listener (fun(Vector2))?
---@return integer
function Engine.UI.UIEventVector2:addListener(listener) end
---@param id integer
---@return boolean
function Engine.UI.UIEventVector2:removeListener(id) end
function Engine.UI.UIEventVector2:removeAllListeners() end
---@param value Vector2
function Engine.UI.UIEventVector2:invoke(value) end

---@class Engine.WebRequest : Engine.AsyncOperation
---@field url string read-only
---@field isSent boolean read-only
---@field downloadedBytes integer read-only
---@field responseCode integer read-only
---@field error string read-only
---@field bytes string read-only
---@field text string read-only
Engine.WebRequest = {}
---@param url string
---@return Engine.WebRequest?
function Engine.WebRequest.get(url) end
---@param url string
---@param body string
---@param headers Collections.TextDictionary?
---@return Engine.WebRequest?
function Engine.WebRequest.post(url, body, headers) end
---@param name string
---@param value string
function Engine.WebRequest:setHeader(name, value) end
---@param seconds integer
function Engine.WebRequest:setTimeout(seconds) end
function Engine.WebRequest:send() end
function Engine.WebRequest:abort() end

---@class Engine.WrapMode
Engine.WrapMode = {}
Engine.WrapMode.Once = 0
Engine.WrapMode.Loop = 1
Engine.WrapMode.PingPong = 2
Engine.WrapMode.ClampForever = 3

---@class EventSender : Engine.Component
---@field luaTab table?
EventSender = {}
---@param eventData Engine.UI.PointerEventData
function EventSender:OnPointerDown(eventData) end
---@param eventData Engine.UI.PointerEventData
function EventSender:OnPointerUp(eventData) end
---@param eventData Engine.UI.PointerEventData
function EventSender:OnPointerClick(eventData) end
---@param eventData Engine.UI.PointerEventData
function EventSender:OnBeginDrag(eventData) end
---@param eventData Engine.UI.PointerEventData
function EventSender:OnEndDrag(eventData) end
---@param eventData Engine.UI.PointerEventData
function EventSender:OnDrag(eventData) end

---@class Proxy : EventSender
Proxy = {}
---@param functionNames string[]
function Proxy:initProxy(functionNames) end
---@param self table?
---@param name string
---@param function_ function?
---@overload fun(self: Proxy, name: string, action: (fun())?)
function Proxy:setProxy(self, name, function_) end
---@param name string
---@param data any?
---@param args table?
function Proxy:invokeProxy(name, data, args) end

---@class Tween
Tween = {}
---@param getter function?
---@param setter function?
---@param endValue any
---@param duration number
---@return Tween.Tweener?
function Tween.to(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue number
---@param duration number
---@return Tween.Tweener?
function Tween.toFloat(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue number
---@param duration number
---@return Tween.Tweener?
function Tween.toDouble(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue integer
---@param duration number
---@return Tween.Tweener?
function Tween.toInt(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue integer
---@param duration number
---@return Tween.Tweener?
function Tween.toLong(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue integer
---@param duration number
---@return Tween.Tweener?
function Tween.toUInt(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue integer
---@param duration number
---@return Tween.Tweener?
function Tween.toULong(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue string
---@param duration number
---@return Tween.Tweener?
function Tween.toText(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue Vector2
---@param duration number
---@return Tween.Tweener?
function Tween.toVector2(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue Vector3
---@param duration number
---@return Tween.Tweener?
function Tween.toVector3(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue Vector4
---@param duration number
---@return Tween.Tweener?
function Tween.toVector4(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue Color
---@param duration number
---@return Tween.Tweener?
function Tween.toColor(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue Rect
---@param duration number
---@return Tween.Tweener?
function Tween.toRect(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endValue RectOffset
---@param duration number
---@return Tween.Tweener?
function Tween.toRectOffset(getter, setter, endValue, duration) end
---@param getter function?
---@param setter function?
---@param endAngles Vector3
---@param duration number
---@param rotateMode integer?
---@return Tween.Tweener?
function Tween.toRotation(getter, setter, endAngles, duration, rotateMode) end
---@param duration number
---@return Tween.Tweener?
function Tween.timer(duration) end
---@return Tween.Sequence?
function Tween.sequence() end
---@param targetOrId any
---@param complete boolean?
---@return integer
function Tween.kill(targetOrId, complete) end
---@param complete boolean?
---@return integer
function Tween.killAll(complete) end
---@param targetOrId any
---@return integer
function Tween.pause(targetOrId) end
---@param targetOrId any
---@return integer
function Tween.play(targetOrId) end
---@param targetOrId any
---@return integer
function Tween.restart(targetOrId) end
---@param targetOrId any
---@return integer
function Tween.rewind(targetOrId) end
---@param targetOrId any
---@return integer
function Tween.complete(targetOrId) end

---@class Tween.Ease
Tween.Ease = {}
Tween.Ease.Unset = 0
Tween.Ease.Linear = 1
Tween.Ease.InSine = 2
Tween.Ease.OutSine = 3
Tween.Ease.InOutSine = 4
Tween.Ease.InQuad = 5
Tween.Ease.OutQuad = 6
Tween.Ease.InOutQuad = 7
Tween.Ease.InCubic = 8
Tween.Ease.OutCubic = 9
Tween.Ease.InOutCubic = 10
Tween.Ease.InQuart = 11
Tween.Ease.OutQuart = 12
Tween.Ease.InOutQuart = 13
Tween.Ease.InQuint = 14
Tween.Ease.OutQuint = 15
Tween.Ease.InOutQuint = 16
Tween.Ease.InExpo = 17
Tween.Ease.OutExpo = 18
Tween.Ease.InOutExpo = 19
Tween.Ease.InCirc = 20
Tween.Ease.OutCirc = 21
Tween.Ease.InOutCirc = 22
Tween.Ease.InElastic = 23
Tween.Ease.OutElastic = 24
Tween.Ease.InOutElastic = 25
Tween.Ease.InBack = 26
Tween.Ease.OutBack = 27
Tween.Ease.InOutBack = 28
Tween.Ease.InBounce = 29
Tween.Ease.OutBounce = 30
Tween.Ease.InOutBounce = 31
Tween.Ease.Flash = 32
Tween.Ease.InFlash = 33
Tween.Ease.OutFlash = 34
Tween.Ease.InOutFlash = 35

---@class Tween.LoopType
Tween.LoopType = {}
Tween.LoopType.Restart = 0
Tween.LoopType.Yoyo = 1
Tween.LoopType.Incremental = 2

---@class Tween.PathMode
Tween.PathMode = {}
Tween.PathMode.Ignore = 0
Tween.PathMode.Full3D = 1
Tween.PathMode.TopDown2D = 2
Tween.PathMode.Sidescroller2D = 3

---@class Tween.PathType
Tween.PathType = {}
Tween.PathType.Linear = 0
Tween.PathType.CatmullRom = 1

---@class Tween.RotateMode
Tween.RotateMode = {}
Tween.RotateMode.Fast = 0
Tween.RotateMode.FastBeyond360 = 1
Tween.RotateMode.WorldAxisAdd = 2
Tween.RotateMode.LocalAxisAdd = 3

---@class Tween.ScrambleMode
Tween.ScrambleMode = {}
Tween.ScrambleMode.None = 0
Tween.ScrambleMode.Digits = 1
Tween.ScrambleMode.Letters = 2
Tween.ScrambleMode.Spaces = 3

---@class Tween.Sequence : Tween.Tween
Tween.Sequence = {}
---@param ease integer
---@param a number?
---@param b number?
---@return Tween.Sequence
function Tween.Sequence:setEase(ease, a, b) end
---@param seconds number
---@return Tween.Sequence
function Tween.Sequence:setDelay(seconds) end
---@param count integer
---@param loopType integer?
---@return Tween.Sequence
function Tween.Sequence:setLoops(count, loopType) end
---@param autoKill boolean
---@return Tween.Sequence
function Tween.Sequence:setAutoKill(autoKill) end
---@param unscaled boolean?
---@return Tween.Sequence
function Tween.Sequence:setUnscaledTime(unscaled) end
---@param id any
---@return Tween.Sequence
function Tween.Sequence:setId(id) end
---@param target Engine.Object?
---@return Tween.Sequence
function Tween.Sequence:setTarget(target) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onStart(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onPlay(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onUpdate(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onStepComplete(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onComplete(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:onKill(callback) end
---@param tween Tween.Tween?
---@return Tween.Sequence
function Tween.Sequence:append(tween) end
---@param tween Tween.Tween?
---@return Tween.Sequence
function Tween.Sequence:prepend(tween) end
---@param atSeconds number
---@param tween Tween.Tween?
---@return Tween.Sequence
function Tween.Sequence:insert(atSeconds, tween) end
---@param tween Tween.Tween?
---@return Tween.Sequence
function Tween.Sequence:join(tween) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:appendCallback(callback) end
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:prependCallback(callback) end
---@param atSeconds number
---@param callback function?
---@return Tween.Sequence
function Tween.Sequence:insertCallback(atSeconds, callback) end
---@param seconds number
---@return Tween.Sequence
function Tween.Sequence:appendInterval(seconds) end
---@param seconds number
---@return Tween.Sequence
function Tween.Sequence:prependInterval(seconds) end

---@class Tween.Tween
Tween.Tween = {}
---@return boolean
function Tween.Tween:isActive() end
---@return boolean
function Tween.Tween:isPlaying() end
---@return boolean
function Tween.Tween:isComplete() end
---@param includeLoops boolean?
---@return number
function Tween.Tween:elapsed(includeLoops) end
---@param includeLoops boolean?
---@return number
function Tween.Tween:duration(includeLoops) end
---@return integer
function Tween.Tween:completedLoops() end
function Tween.Tween:play() end
function Tween.Tween:pause() end
function Tween.Tween:togglePause() end
---@param includeDelay boolean?
function Tween.Tween:restart(includeDelay) end
function Tween.Tween:rewind() end
function Tween.Tween:complete() end
---@param seconds number
---@param andPlay boolean?
function Tween.Tween:gotoTime(seconds, andPlay) end
---@param complete boolean?
function Tween.Tween:kill(complete) end

---@class Tween.Tweener : Tween.Tween
Tween.Tweener = {}
---@param ease integer
---@param a number?
---@param b number?
---@return Tween.Tweener
function Tween.Tweener:setEase(ease, a, b) end
---@param seconds number
---@return Tween.Tweener
function Tween.Tweener:setDelay(seconds) end
---@param count integer
---@param loopType integer?
---@return Tween.Tweener
function Tween.Tweener:setLoops(count, loopType) end
---@param autoKill boolean
---@return Tween.Tweener
function Tween.Tweener:setAutoKill(autoKill) end
---@param unscaled boolean?
---@return Tween.Tweener
function Tween.Tweener:setUnscaledTime(unscaled) end
---@param id any
---@return Tween.Tweener
function Tween.Tweener:setId(id) end
---@param target Engine.Object?
---@return Tween.Tweener
function Tween.Tweener:setTarget(target) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onStart(callback) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onPlay(callback) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onUpdate(callback) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onStepComplete(callback) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onComplete(callback) end
---@param callback function?
---@return Tween.Tweener
function Tween.Tweener:onKill(callback) end
---@param relative boolean?
---@return Tween.Tweener
function Tween.Tweener:setRelative(relative) end
---@param snapping boolean?
---@return Tween.Tweener
function Tween.Tweener:setSnapping(snapping) end
---@param relative boolean?
---@return Tween.Tweener
function Tween.Tweener:from(relative) end

---@class UIImage : Engine.UI.Image
UIImage = {}
---@param screenPoint Vector2
---@param eventCamera Engine.Camera?
---@return boolean
function UIImage:IsRaycastLocationValid(screenPoint, eventCamera) end
---@param hollows Rect[]
function UIImage:setHollws(hollows) end

---@class UIList : Proxy
---@field direction integer
---@field align integer
---@field padding padding {left, right, top, bottom}
---@field spacing Vector2
---@field poolSize integer
---@field maxSize integer
---@field refreshThreshold number
---@field debugSize number
---@field prefab Engine.GameObject?
---@field view Engine.GameObject?
---@field content Engine.GameObject?
---@field RectContent Engine.UI.RectTransform? read-only
UIList = {}
---@return integer
function UIList:refreshContentSize() end
---@return integer
function UIList:refreshPositions() end
---@param force boolean
function UIList:refreshView(force) end
---@param args table?
---@return UIList.Item?
function UIList:addItem(args) end
---@param item UIList.Item?
function UIList:removeItem(item) end
---@param index integer
function UIList:removeAt(index) end
---@param force boolean
function UIList:refresh(force) end
---@param item UIList.Item?
function UIList:refreshItem(item) end
function UIList:clear() end
---@return UIList.Item[]?
function UIList:getItemList() end
---@return integer
function UIList:getItemCount() end
---@param index integer
---@return UIList.Item?
function UIList:getItem(index) end
---@param callback function?
function UIList:loopItems(callback) end
---@param item UIList.Item?
function UIList:moveTo(item) end
---@param item UIList.Item?
---@param luaFunc function?
---@param time number
function UIList:slideTo(item, luaFunc, time) end
---@param pos Vector2
---@param luaFunc function?
---@param time number
function UIList:slidToPos(pos, luaFunc, time) end
---@param luaFunc function?
function UIList:slideToEnd(luaFunc) end

---@class UIList.Align
UIList.Align = {}
UIList.Align.Normal = 0
UIList.Align.Center = 1
UIList.Align.Invert = 2

---@class UIList.Direction
UIList.Direction = {}
UIList.Direction.Vertical = 0
UIList.Direction.Horizontal = 1

---@class UIList.Item
---@field id integer
---@field index integer
---@field visible boolean
---@field dirty boolean
---@field x number
---@field y number
---@field go Engine.GameObject?
---@field args table?
UIList.Item = {}
---@return UIList.Item
function UIList.Item.New() end

---@class UIRichText : Engine.UI.Text
---@field chars UIRichText.CharInfoArray?
UIRichText = {}
UIRichText.charsCacheStep = 32

---@class UIRichText.CharInfo
---@field visible boolean read-only
---@field outlineDeep integer read-only
---@field gradientDeep integer read-only
---@field shadowDeep integer read-only
---@field underlineDeep integer read-only
---@field clickDeep integer read-only
---@field line integer read-only
UIRichText.CharInfo = {}

---@class UIRichText.CharInfoArray
---@field Length integer read-only
UIRichText.CharInfoArray = {}
---@param length integer
---@return UIRichText.CharInfoArray
function UIRichText.CharInfoArray.New(length) end
---@param index integer
---@return UIRichText.CharInfo
function UIRichText.CharInfoArray:Get(index) end
