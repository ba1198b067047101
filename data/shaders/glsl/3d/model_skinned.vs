// Skinned models: each vertex is moved by up to four joints of the current pose, by their weights.
attribute vec3 position;
attribute vec2 texCoord;
attribute vec3 normal;
attribute vec4 boneInds;
attribute vec4 boneWeights;

uniform mat4 projMat;
uniform mat4 modelViewMat;
uniform mat4 boneMats[24];

varying vec2 vTexCoord;
varying float vLight;

// Light from the viewer: faces turned to the screen are lit fully, others down to the ambient floor.
float lightOf(vec3 n) {
    vec3 viewNormal = normalize(mat3(modelViewMat) * n);
    return 0.4 + 0.6 * max(viewNormal.z, 0.0);
}

void main() {
    vec4 local = vec4(position, 1.0);
    float total = boneWeights.x + boneWeights.y + boneWeights.z + boneWeights.w;
    vec4 skinned = local;
    if (total > 0.0) {
        skinned = boneMats[int(boneInds.x)] * local * boneWeights.x + boneMats[int(boneInds.y)] * local * boneWeights.y +
                  boneMats[int(boneInds.z)] * local * boneWeights.z + boneMats[int(boneInds.w)] * local * boneWeights.w;
        skinned.w = 1.0;
    }
    gl_Position = projMat * modelViewMat * skinned;
    vTexCoord = texCoord;
    vLight = lightOf(normal);
}
