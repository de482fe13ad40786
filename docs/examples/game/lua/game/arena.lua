-- A corner of the battle: a spike trap (a trigger with a unit component) and a crate that falls
-- onto it. The trap's table gets the trigger's events; each crate that enters takes damage.
local arena = {}

function arena.build()
    local trap = Engine.GameObject.New("Spikes")
    trap.transform.position = Vector3.New(0, 0, 0)
    local zone = trap:addComponent("BoxCollider")
    zone.isTrigger = true
    zone.size = Vector3.New(2, 0.5, 2)

    local spikes = { hits = {} }
    function spikes:onTriggerEnter(other, unitObject)
        local victim = other.gameObject.name
        self.hits[victim] = (self.hits[victim] or 0) + 10
        print("game: " .. victim .. " stepped on " .. unitObject.name)
    end
    trap:addComponent("CUnitComponent"):Init(spikes)

    -- The crate: a cube to look at, a box collider to touch, a rigid body to fall.
    local crate = Engine.GameObject.CreatePrimitive(Engine.PrimitiveType.Cube)
    crate.name = "Crate"
    crate.transform.position = Vector3.New(0, 3, 0)
    crate:addComponent("BoxCollider")
    crate:addComponent("Rigidbody").mass = 2

    return { trap = trap, crate = crate, spikes = spikes }
end

return arena
