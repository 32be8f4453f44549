-- Entry script of the sample game.
local config = require("config")
local ui = require("ui.hud")

local function start()
    print("sample game " .. config.version)
    ui.show(config.title)
end

return { start = start }
