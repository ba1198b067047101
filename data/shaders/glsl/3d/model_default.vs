// Models without joints: positions in model space, placed by the model-view and projection matrices.
attribute vec3 position;
attribute vec2 texCoord;
attribute vec3 normal;

uniform mat4 projMat;
uniform mat4 modelViewMat;

varying vec2 vTexCoord;
varying float vLight;

// Light from the viewer: faces turned to the screen are lit fully, others down to the ambient floor.
float lightOf(vec3 n) {
    vec3 viewNormal = normalize(mat3(modelViewMat) * n);
    return 0.4 + 0.6 * max(viewNormal.z, 0.0);
}

void main() {
    gl_Position = projMat * modelViewMat * vec4(position, 1.0);
    vTexCoord = texCoord;
    vLight = lightOf(normal);
}
