-- Runs once when the script state is made: shared helpers of the sample scripts.
Log = {}

function Log.info(text)
    if print then
        print("[lua] " .. tostring(text))
    end
end

-- Points cross from the program as Vec2(x, y).
function Vec2(x, y)
    return { x = x, y = y }
end
