local hud = {}

function hud.show(title)
    logutil.info("[hud] " .. title)
end

return hud
