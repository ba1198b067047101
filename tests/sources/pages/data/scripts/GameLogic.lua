function GameLogicInit() end
