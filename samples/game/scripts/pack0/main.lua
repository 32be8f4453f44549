-- Entry script of the sample game.
local config = require("config")
local ui = require("ui.hud")
local fixedpoint = require("fixedpoint")
local sproto = require("sproto.core")

local function start()
    logutil.info("sample game " .. config.version .. " on runtime " .. host.version())
    ui.show(config.title)
    -- Deterministic arithmetic: exactly 0.75 on every machine.
    local speed = fixedpoint.new(3) / 4
    local bytes = sproto.encode("C2S_versionInfo.request", { gameVersion = config.version })
    local back = sproto.decode("C2S_versionInfo.request", bytes)
    return string.format("speed %s, version request %d bytes, game version %s", tostring(speed), #bytes,
        back.gameVersion)
end

return { start = start }
