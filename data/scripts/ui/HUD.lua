-- The first screen: asks for the player's own base and steps the game every frame.
HUD = {}

function HUD.onCreate(screenSize, initType, text)
    Log.info("HUD created")
    if not profile_isStarBaseRequesting() then
        requestOwnStarBase(false)
    end
    return nil
end

function HUD.onUpdate(seconds)
    gameUpdate(seconds)
end

function HUD.onDestroy()
    Log.info("HUD destroyed")
end
